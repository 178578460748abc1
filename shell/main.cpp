/*
 * Passes the arguments to run(), which ends the process itself.
 */
#include "app.hpp"

int main(int argc, char** argv) { crawlwatch::run(argc, argv); }
