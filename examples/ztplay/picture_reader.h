#pragma once

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

/// Reads an H.264 byte stream (ITU-T H.264, Annex B) one access unit at a time. The player would take packets of any
/// size, but gives each picture the time of the packet that completes it: only when every packet is one whole access
/// unit does each complete just the picture before it.
class CPictureReader
{
public:
    /// Throws when the file cannot be opened.
    explicit CPictureReader(const std::string& path);

    /// The bytes up to where the next access unit begins (7.4.1.2.3): at the first SEI, parameter set, delimiter or NAL
    /// unit of types 14 to 18 after this picture's last slice, or else at the next picture's first slice. At the end
    /// of the file, the rest; empty after that.
    std::vector<uint8_t> Next();

private:
    std::filebuf m_file;
    std::vector<uint8_t> m_bytes;
    bool m_inPicture = false;
    std::optional<size_t> m_lead; ///< Where the next access unit begins, once a NAL unit has shown it.
};
