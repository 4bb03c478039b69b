#pragma once
// Every read of a file from outside the program goes through the one capped,
// regular-files-only reader of the core library.
#include "support/read_file.hpp"
