# Warnings on for every target of ours.
add_library(ozm_warnings INTERFACE)
target_compile_options(ozm_warnings INTERFACE -Wall -Wextra -Wpedantic)
