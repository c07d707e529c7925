/*
 * A client as an integrator writes one: plain C, the installed headers, and the library loaded by name at run time.
 *
 * Usage: c_client LIBRARY MEDIA_FOLDER SCRATCH_FOLDER
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <ztplayer/amr.h>
#include <ztplayer/deinterlace.h>
#include <ztplayer/player.h>
#include <ztplayer/voice.h>

#include "client_system.h"

// An expression, so it can be the body of the loop in WAIT_FOR. It also works in callbacks,
// because Fail() ends the process from whatever thread it runs on.
#define CHECK(condition) ((condition) ? (void)0 : Fail(__LINE__, #condition))
#define SUCCEEDS(call)   CHECK((call) == 0)
// Polls every 5 ms and fails once the sleeps add up to 60000 ms. The caller's semicolon closes the
// loop.
#define WAIT_FOR(condition)                                                                                            \
    for (int waited = 0; !(condition); waited += 5, Client_Sleep(5))                                                   \
    CHECK(waited < 60000)

/* The player functions with their argument bytes, and the codec functions. */
// clang-format off
#define PLAYER_FUNCTIONS(F)                                                                                            \
    F(Initialize, 4) F(Uninitialize, 4) F(SetDrawWnd, 8) F(Play, 8) F(ChangeStream, 8) F(Pause, 4) F(Stop, 4)          \
    F(InputVideoData, 20) F(SetDecCallBack, 12) F(SetPostDrawCallBack, 12) F(StartTalk, 12) F(StopTalk, 4)             \
    F(InputAudioData, 20) F(OpenFile, 8) F(SetPlayBackAttr, 20) F(GetPlayBackAttr, 8) F(CloseFile, 4)                  \
    F(SetPlayeDirection, 8) F(SetPlayPos, 8) F(GetPlayPos, 8) F(Fast, 4) F(Slow, 4) F(OneByOne, 4) F(GetFileAttr, 8)   \
    F(StartRecord, 72) F(StopRecord, 4) F(SnapBMP, 12) F(SnapJPEG, 16) F(GetState, 12) F(SetStateCallBack, 12)         \
    F(GetMediaAttr, 12) F(SetMediaAttr, 12) F(GetMediaCaps, 16) F(GetVersion, 4) F(SetMute, 12) F(GetMute, 12)         \
    F(SetVolume, 16) F(GetVolume, 16) F(EnhanceImage, 12) F(GetEnhanceState, 12) F(SetWatermarkKey, 12)                \
    F(EnableWatermarkOSD, 8) F(EnableWatermarkLOG, 12)
// These need no byte counts, because ResolveAll() looks them up by their plain names.
#define CODEC_FUNCTIONS(F)                                                                                             \
    F(VN_VOICE_EncReset) F(VN_VOICE_DecReset) F(VN_VOICE_EncodeFrame) F(VN_VOICE_DecodeFrame)                          \
    F(VN_VOICE_TransCodeReset) F(VN_VOICE_TransCodeFrame) F(AMR_Encode_Init) F(AMR_Encode_Frame) F(AMR_Encode_Exit)    \
    F(AMR_Decode_Init) F(AMR_Decode_Frame) F(AMR_Decode_Exit) F(AMR_Get_Length) F(VN_InitDeinterlace)                  \
    F(VN_Deinterlace) F(VN_ReleaseDeinterlace) F(VN_GetVersion)
// clang-format on

#define PLAYER_MEMBER(name, bytes) __typeof__(ZT_PLAYER_##name)* name;
// Takes the type from the header's declaration, so calls through the pointer are checked like
// direct ones, yet nothing links to the library.
#define CODEC_MEMBER(name)         __typeof__(name)* name;

// ResolveAll() fills this after each load; the pointers are dead once the library is unloaded.
static struct
{
    PLAYER_FUNCTIONS(PLAYER_MEMBER)
    CODEC_FUNCTIONS(CODEC_MEMBER)
} zt;

// A 4:2:0 picture has 25344 bytes of Y and 6336 each of U and V, 38016 in all.
enum
{
    WIDTH = 176,
    HEIGHT = 144,
    PICTURE_BYTES = WIDTH * HEIGHT * 3 / 2
};

static const VideoInfo kVideo = {VIDEO_TYPE_H264, HEIGHT, WIDTH, 200000, 25};
static const AudioFormat kAudio = {AUDIO_TYPE_G711A, 8000, 8, 64000, 1, 1, 0, 0, 0};

static const char* g_media;
static char g_recording[1024];
// The clip's pictures as they must come out of the decoder, one behind the other without padding.
// main() loads and frees them.
static uint8_t* g_reference;
static uint8_t g_image[ZT_MIN_BMP_CAPACITY];

/* Written by the player's threads. */
static int g_pictures;
static int g_state;
#define READ(variable) __atomic_load_n(&(variable), __ATOMIC_SEQ_CST)

// _Exit() skips exit handlers, so a check that fails on a player thread starts no clean-up that
// might wait for that very thread.
static void Fail(int line, const char* what)
{
    fprintf(stderr, "c_client.c:%d: failed: %s\n", line, what);
    _Exit(1);
}

// Expects the address of a pointer in zt. The bytes are copied because ISO C defines no conversion
// from an object pointer to a function pointer.
static void Resolve(void* library, void* function, const char* name)
{
    void* const address = Client_Find(library, name);
    if (!address)
        Fail(__LINE__, name);
    memcpy(function, &address, sizeof address);
}

static void ResolveAll(void* library)
{
// With 32-bit pointers the name is the decorated stdcall one, such as _ZT_PLAYER_Play@8, whose
// number is the size of the arguments on the stack. StartRecord reaches 72 because it takes two
// structs by value.
#define RESOLVE_PLAYER(name, bytes)                                                                                    \
    Resolve(library, &zt.name, sizeof(void*) == 4 ? "_ZT_PLAYER_" #name "@" #bytes : "ZT_PLAYER_" #name);
#define RESOLVE_CODEC(name) Resolve(library, &zt.name, #name);
    PLAYER_FUNCTIONS(RESOLVE_PLAYER)
    CODEC_FUNCTIONS(RESOLVE_CODEC)
}

// The caller frees the result. An empty file fails, as fread() then cannot deliver its one item.
static uint8_t* LoadMedia(const char* name, long* size)
{
    char path[1024];
    snprintf(path, sizeof path, "%s/%s", g_media, name);
    FILE* const file = fopen(path, "rb");
    CHECK(file && fseek(file, 0, SEEK_END) == 0);
    *size = ftell(file);
    rewind(file);
    uint8_t* const bytes = malloc(*size);
    CHECK(bytes && fread(bytes, *size, 1, file) == 1);
    fclose(file);
    return bytes;
}

// Compares only the visible bytes of each row, so the padding may hold anything. With halved set
// the plane is 88 x 72. Gives the place behind this plane in the reference, where the next one
// starts.
static const uint8_t* ComparePlane(const uint8_t* expected, const uint8_t* plane, uint32_t stride, int halved)
{
    for (int y = 0; y < HEIGHT >> halved; ++y, expected += WIDTH >> halved)
        CHECK(memcmp(plane + y * stride, expected, WIDTH >> halved) == 0);
    return expected;
}

// Checks a picture against the reference, with the count so far as its index: the third picture
// finds g_pictures at 2 and starts at byte 76032. Pictures must therefore come in order and one at
// a time. The count goes up only after the comparison, so whoever sees 100 knows that all of them
// matched.
static uint32_t ZT_CALL OnPicture(PlayerHandle player, const DecPicture* picture, void* user, uint32_t reserved)
{
    CHECK(player && user == &g_pictures && reserved == 0 && READ(g_pictures) < 100);
    CHECK(picture->u32Width == WIDTH && picture->u32Height == HEIGHT);
    const uint8_t* expected = g_reference + READ(g_pictures) * PICTURE_BYTES;
    expected = ComparePlane(expected, picture->pu8Y, picture->u32StrideY, 0);
    expected = ComparePlane(expected, picture->pu8U, picture->u32StrideUV, 1);
    ComparePlane(expected, picture->pu8V, picture->u32StrideUV, 1);
    __atomic_add_fetch(&g_pictures, 1, __ATOMIC_SEQ_CST);
    return 0;
}

static uint32_t ZT_CALL OnState(PlayerHandle player, uint32_t type, uint32_t value, void* user)
{
    CHECK(player && user == &g_state);
    if (type == EVENT_PLAY_STATE)
        __atomic_store_n(&g_state, (int)value, __ATOMIC_SEQ_CST);
    return 0;
}

static uint32_t ZT_CALL OnTalk(PlayerHandle player, const uint8_t* data, uint32_t length, uint32_t timeLow,
                               uint32_t timeHigh, void* user)
{
    CHECK(player && data && length == 324 && timeLow < 1000000 && timeHigh == 0 && !user);
    return 0;
}

// Runs before playback, since later steps wait on the callbacks set here: OnPicture counts
// pictures and OnState tells when the file has ended.
static void UseSettings(PlayerHandle player)
{
    char version[ZT_VERSION_SIZE];
    char* text = version;
    CHECK(zt.GetVersion(&text) == 0 && strcmp(version, "2.0.1.1") == 0);

    VideoInfo video;
    VideoCaps caps;
    uint32_t first = 0, second = 0;
    SUCCEEDS(zt.SetMediaAttr(player, MEDIA_ATTR_VIDEO, &kVideo));
    SUCCEEDS(zt.SetMediaAttr(player, MEDIA_ATTR_STREAM_AUDIO, &kAudio));
    CHECK(zt.GetMediaAttr(player, MEDIA_ATTR_VIDEO, &video) == 0 && memcmp(&video, &kVideo, sizeof video) == 0);
    CHECK(zt.GetMediaCaps(player, &caps, NULL, NULL) == 0 && caps.au32Caps[4] == 1);
    SUCCEEDS(zt.SetMute(player, VOLUME_TARGET_TALK, 1));
    CHECK(zt.GetMute(player, VOLUME_TARGET_TALK, &first) == 0 && first == 1);
    SUCCEEDS(zt.SetVolume(player, VOLUME_TARGET_PLAY, ZT_MAX_VOLUME, ZT_MAX_VOLUME));
    SUCCEEDS(zt.GetVolume(player, VOLUME_TARGET_PLAY, &first, &second));
    SUCCEEDS(zt.SetWatermarkKey(player, 1, "12345678"));
    SUCCEEDS(zt.EnableWatermarkOSD(player, 1));
    SUCCEEDS(zt.EnableWatermarkLOG(player, 0, NULL));
    SUCCEEDS(zt.SetDrawWnd(player, NULL));
    SUCCEEDS(zt.SetPostDrawCallBack(player, NULL, NULL));
    SUCCEEDS(zt.SetStateCallBack(player, OnState, &g_state));
    SUCCEEDS(zt.SetDecCallBack(player, OnPicture, &g_pictures));
}

/* Pushes a packet up to each four-byte start code, a few pictures ahead of the decoder. */
static void PushClip(PlayerHandle player)
{
    long size = 0;
    uint8_t* const stream = LoadMedia("clip.264", &size);
    int packets = 0;
    // The end starts at 4 to step over the first start code, and runs up to size itself so that
    // the last packet, with no start code behind it, is pushed too.
    for (long start = 0, end = 4; end <= size; ++end)
    {
        // The length test comes first, so that memcmp() does not read beyond the stream.
        if (end < size && (end + 4 > size || memcmp(stream + end, "\0\0\0\1", 4) != 0))
            continue;
        // With no picture out yet, packets 0 to 19 go in and the next one waits for the first
        // picture.
        WAIT_FOR(READ(g_pictures) + 20 > packets);
        SUCCEEDS(zt.InputVideoData(player, stream + start, (int32_t)(end - start), 40 * packets++, 0));
        start = end;
    }
    free(stream);
    WAIT_FOR(READ(g_pictures) == 100);
}

// Recording starts before the first packet and stops after the last picture, because
// PlayTheRecording() expects all 100 in the file.
static void PlayAndRecordLive(PlayerHandle player)
{
    const uint8_t sound[324] = {0};
    uint32_t first = 0, second = 0;
    SUCCEEDS(zt.Play(player, STREAM_MODE_DECODE));
    SUCCEEDS(zt.ChangeStream(player, STREAM_MODE_SHOW));
    SUCCEEDS(zt.EnhanceImage(player, 0, 7));
    CHECK(zt.GetEnhanceState(player, &first, &second) == 0 && first == 0 && second == 7);
    SUCCEEDS(zt.StartRecord(player, g_recording, RECORD_FORMAT_AVI, RECORD_STREAMS_VIDEO, kVideo, kAudio));
    CHECK(zt.GetState(player, EVENT_RECORD_STATE, &first) == 0 && first == RECORD_RUNNING);
    SUCCEEDS(zt.InputAudioData(player, sound, sizeof sound, 0, 0));

    /* There may be no microphone. */
    const int talking = zt.StartTalk(player, OnTalk, NULL) == 0;
    PushClip(player);
    CHECK(zt.StopTalk(player) == (talking ? 0 : ERR_NOT_ALLOWED));
    SUCCEEDS(zt.StopRecord(player));
    SUCCEEDS(zt.Stop(player));
}

static void PlayTheRecording(PlayerHandle player)
{
    FileAttr file;
    PlayBackAttr playBack;
    uint32_t percent = 1;
    int32_t size = sizeof g_image;
    // The recording begins again at the first reference picture, so the index must too.
    g_pictures = 0;
    SUCCEEDS(zt.SetPlayBackAttr(player, 1, 2, 0, 0));
    CHECK(zt.GetPlayBackAttr(player, &playBack) == 0 && playBack.u32TotalHigh == 2);
    SUCCEEDS(zt.OpenFile(player, g_recording));
    CHECK(zt.GetFileAttr(player, &file) == 0 && strcmp(file.s8Name, "avi") == 0 && file.u32Seekable == 1);
    CHECK(zt.SetPlayeDirection(player, 0) == ERR_UNSPECIFIED);
    SUCCEEDS(zt.SetPlayPos(player, 0));
    CHECK(zt.GetPlayPos(player, &percent) == 0 && percent == 0);
    SUCCEEDS(zt.OneByOne(player));
    WAIT_FOR(READ(g_pictures) > 5);

    SUCCEEDS(zt.Play(player, 0));
    // The headers take 54 bytes and each row 528, a multiple of four that needs no padding: 76086
    // in all.
    CHECK(zt.SnapBMP(player, g_image, &size) == 0 && size == 54 + WIDTH * HEIGHT * 3 && g_image[0] == 'B');
    // The call above replaced the capacity with the length of the BMP, so it is set anew.
    size = sizeof g_image;
    CHECK(zt.SnapJPEG(player, g_image, &size, 75) == 0 && g_image[1] == 0xD8 && g_image[size - 1] == 0xD9);
    SUCCEEDS(zt.Pause(player));
    SUCCEEDS(zt.Slow(player));
    // The bitwise or runs all three calls, and a nonzero result from any of them fails the check.
    SUCCEEDS(zt.Fast(player) | zt.Fast(player) | zt.Fast(player));
    SUCCEEDS(zt.Play(player, 0));
    // Only at the end of the file is the count below final.
    WAIT_FOR(READ(g_state) == PLAY_STATE_FILE_STOPPED);
    CHECK(READ(g_pictures) == 100);
    SUCCEEDS(zt.CloseFile(player));
}

static void UseSpeechCodecs(void)
{
    int16_t pcm[VOICE_MAX_SAMPLES] = {1000, -1000};
    uint8_t state[VOICE_TRANS_STATE_SIZE];
    uint8_t frame[VOICE_MAX_INPUT_FRAME_SIZE];
    uint16_t samples = 0;
    SUCCEEDS(zt.VN_VOICE_EncReset(state, VOICE_MODE_G711A_SWAP));
    SUCCEEDS(zt.VN_VOICE_EncodeFrame(state, pcm, frame, 160));
    SUCCEEDS(zt.VN_VOICE_TransCodeReset(state, VOICE_TRANS_G711A));
    SUCCEEDS(zt.VN_VOICE_TransCodeFrame(state, frame));
    SUCCEEDS(zt.VN_VOICE_DecReset(state, VOICE_MODE_G711A));
    // Between 512 and 1023 A-law has steps of 32 and decodes to their middle, so 1000 falls into
    // 992 to 1023 and comes back as 1008.
    CHECK(zt.VN_VOICE_DecodeFrame(state, frame, pcm, &samples) == 0 && samples == 160 && pcm[0] == 1008);

    void* amr = NULL;
    SUCCEEDS(zt.AMR_Encode_Init(&amr, 0));
    // One header byte, and 244 bits of speech padded to 31 bytes.
    CHECK(zt.AMR_Encode_Frame(amr, pcm, frame, AMR_MODE_MR122, AMR_FORMAT_MMS) == 32);
    zt.AMR_Encode_Exit(&amr);
    CHECK(zt.AMR_Get_Length(AMR_FORMAT_MMS, frame[0]) > 0);
    SUCCEEDS(zt.AMR_Decode_Init(&amr));
    SUCCEEDS(zt.AMR_Decode_Frame(amr, frame, pcm, AMR_FORMAT_MMS));
    zt.AMR_Decode_Exit(&amr);
}

/* A field merged with itself keeps its first line. */
static void UseDeinterlacer(void)
{
    char version[DEINT_VERSION_SIZE];
    char* text = version;
    DeintHandle* deinterlacer = NULL;
    const uint8_t* const chroma = g_reference + WIDTH * HEIGHT;
    SUCCEEDS(zt.VN_GetVersion(&text));
    SUCCEEDS(zt.VN_InitDeinterlace(&deinterlacer));
    // The input is the same in each mode, so the merge gets the field that was already given with
    // DEINT_MODE_STORE.
    for (int mode = DEINT_MODE_STORE; mode <= DEINT_MODE_MERGE; ++mode)
        SUCCEEDS(zt.VN_Deinterlace(deinterlacer, g_image, g_image + 2 * PICTURE_BYTES, g_image + 3 * PICTURE_BYTES,
                                   g_reference, chroma, chroma, WIDTH, HEIGHT, WIDTH, WIDTH / 2, WIDTH, WIDTH / 2,
                                   mode));
    CHECK(memcmp(g_image, g_reference, WIDTH) == 0);
    SUCCEEDS(zt.VN_ReleaseDeinterlace(deinterlacer));
}

// Has no parameters, so that Client_CallWithStackOffset() can call it, and works on globals
// instead. Live playback comes first because it writes the file that is played next.
static void UseEverything(void)
{
    PlayerHandle player = NULL;
    g_pictures = 0;
    SUCCEEDS(zt.Initialize(&player));
    UseSettings(player);
    PlayAndRecordLive(player);
    PlayTheRecording(player);
    SUCCEEDS(zt.Uninitialize(player));
    UseSpeechCodecs();
    UseDeinterlacer();
}

int main(int argc, char** argv)
{
    long size = 0;
    CHECK(argc == 4);
    g_media = argv[2];
    snprintf(g_recording, sizeof g_recording, "%s/c_client.avi", argv[3]);
    g_reference = LoadMedia("clip.yuv", &size);

    /* The second round shows that unloading left nothing behind that trips up a fresh load. */
    for (int round = 0; round < 2; ++round)
    {
        // Counted before the load, so that a library that starts threads merely by being loaded
        // fails the check.
        const int threads = Client_CountThreads();
        void* const library = Client_Load(argv[1]);
        CHECK(library && Client_CountThreads() <= threads);
        ResolveAll(library);
        // The offset is 4 in the first round and 8 in the second, so the library is entered at
        // different stack positions.
        Client_CallWithStackOffset(UseEverything, 4 + 4 * round);
        CHECK(Client_Unload(library, argv[1]));
    }
    free(g_reference);
    puts("c_client: all 60 exports work");
    return 0;
}
