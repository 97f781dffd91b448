/*
 * Gives a test its own empty folder under the system's temporary directory, named after the
 * running test and the process, and deletes it on destruction.
 */
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

// A fresh folder per test, removed afterwards.
class TempDir {
public:
    TempDir() {
        // Null when no test is running, so create a TempDir only inside a test or its fixture.
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("pairlane_") + info->test_suite_name() + "_" + info->name() +
                           "_" + std::to_string(::getpid());
        // Parameterised tests have slashes in their names, which would make nested folders.
        for (char& c : name)
            if (c == '/') c = '_';
        path_ = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        // The overload with an error code doesn't throw, as a destructor must not.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};
