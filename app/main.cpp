/*
 * Hands the command line to frontend::Main and returns its result as the exit code.
 */
#include "app/app.h"

int main(int argc, char** argv) {
    return frontend::Main(argc, argv);
}
