#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

int main (int argc, char** argv)
{
    // The plug-in makes and reads its user folder under HOME: every run gets
    // a fresh one, so the user's own library and settings are never touched.
    namespace fs = std::filesystem;
    const auto home = fs::temp_directory_path() / ("morvin-lv2-home-" + std::to_string (std::random_device{}()));
    fs::create_directories (home);
    setenv ("HOME", home.c_str(), 1);
    setenv ("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);

    // The plug-in's message thread opens the X display, and without one named
    // the framework tries :0, which may be another test's short-lived server
    // that takes the process down when it goes. The plug-in's sound needs no
    // display, so none is reachable.
    setenv ("DISPLAY", ":-1", 1);

    ::testing::InitGoogleTest (&argc, argv);
    const int result = RUN_ALL_TESTS();

    std::error_code ignored;
    fs::remove_all (home, ignored);
    return result;
}
