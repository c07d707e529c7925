#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

/// Reads an H.264 byte stream (ITU-T H.264, Annex B) one picture at a time. The player would take packets of any size;
/// the pictures matter only for pushing at the right pace.
class CPictureReader
{
public:
    /// Throws when the file cannot be opened.
    explicit CPictureReader(const std::string& path);

    /// The bytes up to the start of the next picture's first slice, or to the end of the file; empty after that.
    std::vector<uint8_t> Next();

private:
    std::filebuf m_file;
    std::vector<uint8_t> m_bytes;
    bool m_inPicture = false;
};
