// The tests' entry: the engine's seams are installed as the program installs
// them, then every test runs.
#include <gtest/gtest.h>

#include "app/start/seams.h"

int main(int argc, char** argv) {
    halvren::app::installSeams();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
