// A shared library that the version tests load; it only has to exist, stamped or not.
int fileVersionFixture() {
    return 1;
}
