#pragma once

#include <stdexcept>

/// A failure of the database components: the base of the data set's own checks and of the
/// errors of the database beneath it, so that a caller catches all of them at once.
class EDatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
