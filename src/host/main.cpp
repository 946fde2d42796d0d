/*
 * Passes the arguments after the program name on to run.
 */
#include "host/run.h"

int main(int argc, char** argv) { return torvane::host::run(std::vector<std::string>(argv + 1, argv + argc)); }
