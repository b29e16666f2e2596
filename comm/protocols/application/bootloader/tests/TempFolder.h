/*
 * Gives a test a uniquely named directory below the system's temporary directory and deletes it
 * when the object goes out of scope. Tests build paths in it, write byte files and read files back
 * whole.
 */
#ifndef NORVANE_COMM_PROTOCOLS_APPLICATION_BOOTLOADER_TESTS_TEMPFOLDER_H
#define NORVANE_COMM_PROTOCOLS_APPLICATION_BOOTLOADER_TESTS_TEMPFOLDER_H

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// A folder of its own for each test, removed with everything in it.
class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "bootloader-XXXXXX").string();
        // mkdtemp writes the chosen name over the six X characters in place, so it needs a
        // writable buffer that ends in a zero.
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (mkdtemp(name.data()) != nullptr) {
            path_ = name.data();
        }
    }
    ~TempFolder()
    {
        // The overload with an error code reports a failed removal here instead of throwing out of
        // the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string file(const std::string& name) const { return path_ + "/" + name; }

    std::string write(const std::string& name, const std::vector<uint8_t>& bytes) const
    {
        std::string path = file(name);
        // The stream closes on return, so the caller can open the returned path at once.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    static std::string read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::string path_;
};

#endif
