/*
 * Parses the header at the start of an ASF file into a media description and the place of the data
 * packets. Run checks the leading object, and TakeObjects walks its children, each known kind
 * filling fields of the parser. LocatePackets then examines the data object behind the header, and
 * the Describe methods derive rates and duration from what was collected. A bad object size, a
 * body that ends too soon or an unusable packet size gives no header at all.
 */
#include "asf/header_reader.h"

#include <algorithm>
#include <array>
#include <bitset>

#include "asf/objects.h"
#include "base/frame_desc.h"

namespace zt::asf
{
namespace
{

constexpr uint32_t kDefaultFrameRate = 25;
// One slot for each value the mask can give, 0 included, so a masked number is always a valid
// index.
constexpr uint32_t kStreamNumbers = kStreamNumberMask + 1;

/// All that is read of an object lies within its first bytes; codec data and pictures behind them are not needed.
constexpr uint32_t kExaminedBytes = 64 * 1024;

struct ObjectHead
{
    Guid id;
    uint64_t size = 0;

    // Braces evaluate their elements from left to right, so the GUID is read before the size that
    // follows it.
    static ObjectHead Read(CByteReader& reader) { return {Guid::Read(reader), reader.U64()}; }
};

/// The objects come in any order, so what they tell is collected first and joined at the end.
class CHeaderParser
{
public:
    explicit CHeaderParser(CReadOnlyFileStream& file) : m_file(file) {}

    std::optional<Header> Run();

private:
    bool TakeObjects(uint64_t offset, uint64_t end);
    void TakeStream(CByteReader& body);
    void TakeExtendedStream(CByteReader& body);
    void DescribeVideoRates();
    void DescribeDuration();
    std::optional<PacketLayout> LocatePackets(uint64_t dataObject);
    // Where the broadcast flag is set, the duration, the data size and the packet count are left
    // unused.
    bool IsUnfinished() const { return (m_properties.u32Flags & FileProperties::kBroadcast) != 0; }

    CReadOnlyFileStream& m_file;
    AsfMediaInfo m_media;
    FileProperties m_properties;
    // A set and not a counter, so a stream that is declared twice counts once.
    std::bitset<kStreamNumbers> m_declared;
    std::array<ExtendedStreamProperties, kStreamNumbers> m_extended{};
};

std::optional<Header> CHeaderParser::Run()
{
    CByteReader start(m_file.View(0, kObjectHeadBytes));
    const ObjectHead head = ObjectHead::Read(start);
    if (head.id != kHeaderObject || head.size < kHeaderObjectBytes || !TakeObjects(kHeaderObjectBytes, head.size))
        return std::nullopt;
    // The header object starts at offset 0, so its size is also the offset of the data object.
    const std::optional<PacketLayout> layout = LocatePackets(head.size);
    if (!layout)
        return std::nullopt;

    m_media.u32StreamCount = static_cast<uint32_t>(m_declared.count());
    DescribeVideoRates();
    DescribeDuration();
    return Header{m_media, *layout};
}

// The children of the header extension fill it to its end (3.4), so entering it is a step like any other.
bool CHeaderParser::TakeObjects(uint64_t offset, uint64_t end)
{
    // The subtraction cannot wrap: Run has checked the first range, and each step is at most what
    // is left. A remainder too short for an object head is ignored.
    while (end - offset >= kObjectHeadBytes)
    {
        CByteReader object(m_file.View(offset, kExaminedBytes));
        const ObjectHead head = ObjectHead::Read(object);
        const bool extension = head.id == kHeaderExtensionObject;
        // The lower bound also guarantees progress; an object of size 0 would otherwise keep the
        // loop in place for ever.
        if (head.size < (extension ? kHeaderExtensionBytes : kObjectHeadBytes) || head.size > end - offset)
            return false;

        // The body ends with the object or with the examined bytes, whichever comes first. With a
        // head of 24 bytes, an object of 100 bytes leaves 76, and one of 100000 bytes leaves
        // 65512.
        CByteReader body(object.Bytes(std::min<uint64_t>(head.size - kObjectHeadBytes, object.Remaining())));
        if (head.id == kFilePropertiesObject)
            m_properties = FileProperties::Read(body);
        else if (head.id == kStreamPropertiesObject)
            TakeStream(body);
        else if (head.id == kExtendedStreamPropertiesObject)
            TakeExtendedStream(body);
        if (!body.Ok())
            return false;
        offset += extension ? kHeaderExtensionBytes : head.size;
    }
    return true;
}

// 3.3, with the type-specific data of 9.1 and 9.2.
void CHeaderParser::TakeStream(CByteReader& body)
{
    constexpr size_t kVideoLeadBytes = 11; // encoded width and height, a flag, the size of the format
    const Guid type = Guid::Read(body);
    body.Skip(Guid::kBytes + sizeof(uint64_t)); // error correction type, time offset
    body.Skip(2 * sizeof(uint32_t));            // lengths of the type-specific and the error correction data
    const uint32_t number = body.U16() & kStreamNumberMask;
    body.U32(); // reserved
    // Number 0 stands for the absence of a stream in AsfMediaInfo, so it cannot be taken as a
    // stream.
    if (number == 0)
        return;

    m_declared.set(number);
    if (type == kVideoMedia)
    {
        body.Skip(kVideoLeadBytes);
        m_media.u32VideoStream = number;
        m_media.stVideo = BitmapFormat::Read(body);
        m_media.eVideoCodec = ASF_CodecOfTag(m_media.stVideo.u32Compression);
    }
    else if (type == kAudioMedia)
    {
        m_media.u32AudioStream = number;
        m_media.stAudio = WaveFormat::Read(body);
        m_media.eAudioCodec = ASF_CodecOfTag(m_media.stAudio.u16FormatTag);
    }
}

// 4.1. Behind the names and the payload extension systems, the stream's own properties may follow.
void CHeaderParser::TakeExtendedStream(CByteReader& body)
{
    const ExtendedStreamProperties stream = ExtendedStreamProperties::Read(body);
    m_extended[stream.u16StreamNumber & kStreamNumberMask] = stream;

    // A reader of its own, so that running past the end among the names or systems does not make
    // TakeObjects reject the whole header.
    CByteReader rest(body.Rest());
    // The test of Ok stops the loop early when the count promises more names than there are bytes.
    for (uint32_t name = 0; name < stream.u16NameCount && rest.Ok(); ++name)
    {
        rest.U16(); // language
        rest.Skip(rest.U16());
    }
    for (uint32_t system = 0; system < stream.u16ExtensionSystemCount && rest.Ok(); ++system)
    {
        rest.Skip(Guid::kBytes + sizeof(uint16_t)); // id, size of its data in each payload
        rest.Skip(rest.U32());
    }
    // Reading the head moves rest to the body of the embedded object, which is where TakeStream
    // has to begin.
    if (ObjectHead::Read(rest).id == kStreamPropertiesObject)
        TakeStream(rest);
}

void CHeaderParser::DescribeVideoRates()
{
    if (m_media.u32VideoStream == 0)
        return;
    const ExtendedStreamProperties& video = m_extended[m_media.u32VideoStream];
    // As a signed number, a value with its top bit set turns negative and gets the default rate,
    // as 0 does. The division rounds down, so 29.97 frames a second are reported as 29.
    const auto timePerFrame = static_cast<int64_t>(video.u64TimePerFrame);
    m_media.u32VideoBitRate = video.u32BitRate;
    m_media.u32FrameRate = timePerFrame > 0 ? static_cast<uint32_t>(kTicksPerSecond / timePerFrame) : kDefaultFrameRate;
}

void CHeaderParser::DescribeDuration()
{
    const uint64_t playMs = m_properties.u64PlayDuration / kTicksPerMs;
    // The play duration includes the preroll. If it is the shorter of the two, the subtraction
    // below would wrap, so the duration stays 0.
    if (IsUnfinished() || playMs < m_properties.u64PrerollMs)
        return;
    // A play duration of 3730500 ms with a preroll of 3000 ms leaves 3727 seconds, which is 1 h 2
    // min 7 s.
    const uint64_t seconds = (playMs - m_properties.u64PrerollMs) / 1000;
    m_media.u32Hours = static_cast<uint32_t>(seconds / 3600);
    m_media.u32Minutes = static_cast<uint32_t>(seconds / 60 % 60);
    m_media.u32Seconds = static_cast<uint32_t>(seconds % 60);
}

// 5.1.
std::optional<PacketLayout> CHeaderParser::LocatePackets(uint64_t dataObject)
{
    CByteReader data(m_file.View(dataObject, kObjectHeadBytes));
    const ObjectHead head = ObjectHead::Read(data);
    const uint32_t packetBytes = m_properties.u32PacketBytes;
    // A packet size of 0 must be refused before the division below.
    if (head.id != kDataObject || packetBytes == 0 || packetBytes > kMaxFrameBytes)
        return std::nullopt;

    PacketLayout layout{dataObject + kDataObjectBytes, packetBytes, std::nullopt, m_properties.u64PrerollMs};
    if (!IsUnfinished() && head.size > kDataObjectBytes)
        layout.packetCount = (head.size - kDataObjectBytes) / packetBytes;
    return layout;
}

} // namespace

bool BeginsWithHeader(CReadOnlyFileStream& file)
{
    uint8_t buffer[Guid::kBytes];
    CByteReader start(file.Sample(0, buffer));
    return Guid::Read(start) == kHeaderObject;
}

std::optional<Header> ReadHeader(CReadOnlyFileStream& file)
{
    return CHeaderParser(file).Run();
}

} // namespace zt::asf
