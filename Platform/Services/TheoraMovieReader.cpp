/*
 * Pulls Ogg pages from a file or a borrowed memory block and finds the first stream whose opening
 * packet Theora accepts as a header. It then reads the rest of that stream's headers up to the
 * first frame packet. Open checks the sizes and creates the decoder. ReadFrame then drains packets
 * from that stream, feeding more input whenever no page is ready, and converts each decoded Y'CbCr
 * picture to RGBA. All Ogg and Theora state lives in State, which Open creates, so ReadFrame
 * returns false until an Open has got as far as the decoder.
 */
#include "Platform/Services/TheoraMovieReader.h"

#include <ogg/ogg.h>
#include <theora/theoradec.h>

#include <algorithm>
#include <cstring>

namespace
{
constexpr size_t kReadChunk = 4096;

// Keeps a fixed-point colour result in a byte: -3 gives 0 and 270 gives 255.
uint8_t Clamp(int value)
{
    return uint8_t(value < 0 ? 0 : (value > 255 ? 255 : value));
}
} // namespace

// The destructor frees the objects in reverse order of setup. stream is cleared only when
// hasStream is set, because it is initialised only for an accepted Theora stream.
struct TheoraMovieReader::State
{
    ogg_sync_state sync;
    ogg_stream_state stream;
    bool hasStream = false;
    th_info info;
    th_comment comment;
    th_setup_info* setup = nullptr;
    th_dec_ctx* decoder = nullptr;

    State()
    {
        ogg_sync_init(&sync);
        th_info_init(&info);
        th_comment_init(&comment);
    }
    ~State()
    {
        if (decoder != nullptr)
            th_decode_free(decoder);
        if (setup != nullptr)
            th_setup_free(setup);
        th_comment_clear(&comment);
        th_info_clear(&info);
        if (hasStream)
            ogg_stream_clear(&stream);
        ogg_sync_clear(&sync);
    }
};

TheoraMovieReader::TheoraMovieReader() = default;

TheoraMovieReader::~TheoraMovieReader()
{
    m_State.reset();
    if (m_File != nullptr)
        std::fclose(m_File);
}

bool TheoraMovieReader::OpenFile(const std::string& path, std::string& error)
{
    m_File = std::fopen(path.c_str(), "rb");
    if (m_File == nullptr)
    {
        error = "Could not open '" + path + "'";
        return false;
    }
    return Open(error);
}

// The block is borrowed, not copied. Feed reads from it for as long as frames are read, so it must
// outlive those reads. A null pointer counts as empty input.
bool TheoraMovieReader::OpenMemory(const uint8_t* data, size_t size, std::string& error)
{
    m_Data = data;
    m_Size = data != nullptr ? size : 0;
    return Open(error);
}

bool TheoraMovieReader::Feed()
{
    State& state = *m_State;
    char* buffer = ogg_sync_buffer(&state.sync, long(kReadChunk));
    if (buffer == nullptr)
        return false;
    size_t count = 0;
    if (m_File != nullptr)
        count = std::fread(buffer, 1, kReadChunk, m_File);
    else
    {
        // Memory input takes what is left after m_Offset, at most one chunk. At the end count is 0
        // and Feed reports the end of input, now and on every later call.
        count = std::min(kReadChunk, m_Size - m_Offset);
        if (count > 0)
            std::memcpy(buffer, m_Data + m_Offset, count);
        m_Offset += count;
    }
    if (count == 0)
        return false;
    // Tells the sync layer how many buffer bytes are real, so a short final chunk is not read
    // past.
    ogg_sync_wrote(&state.sync, long(count));
    return true;
}

bool TheoraMovieReader::Open(std::string& error)
{
    m_State = std::make_unique<State>();
    State& state = *m_State;
    ogg_page page;
    ogg_packet packet;
    bool headersDone = false;
    while (!headersDone)
    {
        // With no complete page, more input is fed and the loop tries again. If input runs out,
        // the error depends on whether a Theora stream was already found.
        if (ogg_sync_pageout(&state.sync, &page) != 1)
        {
            if (!Feed())
            {
                error = state.hasStream ? "The movie's Theora headers are incomplete" : "Not an Ogg Theora movie";
                return false;
            }
            continue;
        }
        if (ogg_page_bos(&page))
        {
            if (state.hasStream)
                continue; // another stream beside the video
            // Each opening page gets a trial stream, kept only when its first packet is accepted
            // as a Theora header; otherwise it is cleared and the page dropped. The struct copy
            // into state.stream takes over its buffers, so candidate is not cleared after a
            // success.
            ogg_stream_state candidate;
            ogg_stream_init(&candidate, ogg_page_serialno(&page));
            ogg_stream_pagein(&candidate, &page);
            if (ogg_stream_packetpeek(&candidate, &packet) == 1 &&
                th_decode_headerin(&state.info, &state.comment, &state.setup, &packet) > 0)
            {
                ogg_stream_packetout(&candidate, &packet);
                state.stream = candidate;
                state.hasStream = true;
            }
            else
                ogg_stream_clear(&candidate);
            continue;
        }
        // A data page before any accepted opening page means the first stream is not Theora, as in
        // the test whose codec signature is spoiled.
        if (!state.hasStream)
        {
            error = "Not an Ogg Theora movie";
            return false;
        }
        if (ogg_page_serialno(&page) != state.stream.serialno)
            continue;
        ogg_stream_pagein(&state.stream, &page);
        // Peek rather than take: a packet is removed only after it is accepted as a header, so the
        // first frame packet stays queued for ReadFrame.
        while (ogg_stream_packetpeek(&state.stream, &packet) == 1)
        {
            const int result = th_decode_headerin(&state.info, &state.comment, &state.setup, &packet);
            if (result == 0)
            {
                headersDone = true; // the first frame: left for ReadFrame
                break;
            }
            if (result < 0)
            {
                error = "The movie's Theora headers are damaged";
                return false;
            }
            ogg_stream_packetout(&state.stream, &packet);
        }
    }
    const th_info& info = state.info;
    // The product is formed in 64 bits so a huge header cannot wrap around: 2048 x 2048 passes,
    // 2064 x 2048 is refused. The picture must lie inside the frame because ReadFrame indexes the
    // planes with pic_x and pic_y plus the picture size.
    if (info.pic_width == 0 || info.pic_height == 0 || info.frame_width == 0 || info.frame_height == 0 ||
        uint64_t(info.frame_width) * uint64_t(info.frame_height) > kMaxFramePixels ||
        info.pic_x + uint64_t(info.pic_width) > info.frame_width ||
        info.pic_y + uint64_t(info.pic_height) > info.frame_height)
    {
        error = "The movie's frame size is not supported";
        return false;
    }
    if (info.pixel_fmt != TH_PF_420 && info.pixel_fmt != TH_PF_422 && info.pixel_fmt != TH_PF_444)
    {
        error = "The movie's pixel format is not supported";
        return false;
    }
    state.decoder = th_decode_alloc(&info, state.setup);
    if (state.decoder == nullptr)
    {
        error = "The movie's Theora headers are damaged";
        return false;
    }
    m_Width = int(info.pic_width);
    m_Height = int(info.pic_height);
    // Falls back to 25 when either part of the ratio is 0 or the rate is outside 0.01 to 1000.
    m_FrameRate = info.fps_numerator > 0 && info.fps_denominator > 0
                      ? double(info.fps_numerator) / double(info.fps_denominator)
                      : 25.0;
    if (m_FrameRate > 1000.0 || m_FrameRate < 0.01)
        m_FrameRate = 25.0;
    return true;
}

bool TheoraMovieReader::ReadFrame(std::vector<uint8_t>& rgba)
{
    if (!m_State || m_State->decoder == nullptr)
        return false;
    State& state = *m_State;
    ogg_packet packet;
    ogg_page page;
    while (true)
    {
        // Packets come from the stream first, then pages from the sync layer, then new input. The
        // loop ends only at a decoded frame or at the end of input.
        const int out = ogg_stream_packetout(&state.stream, &packet);
        if (out == 1)
        {
            ogg_int64_t granule = 0;
            const int result = th_decode_packetin(state.decoder, &packet, &granule);
            // TH_DUPFRAME repeats the previous picture, so it is still converted and returned as a
            // frame.
            if (result != 0 && result != TH_DUPFRAME)
                continue; // a damaged packet or a header: skipped
            th_ycbcr_buffer planes;
            if (th_decode_ycbcr_out(state.decoder, planes) != 0)
                continue;
            const th_info& info = state.info;
            // For the accepted formats, 4:2:0 halves chroma both ways, 4:2:2 only horizontally and
            // 4:4:4 not at all. Bit 0 of pixel_fmt keeps full-width chroma and bit 1 keeps
            // full-height chroma.
            const int xShift = (info.pixel_fmt & 1) ? 0 : 1;
            const int yShift = (info.pixel_fmt & 2) ? 0 : 1;
            // Only the picture region, offset by pic_x and pic_y, is copied out of the padded
            // frame.
            rgba.resize(size_t(m_Width) * size_t(m_Height) * 4);
            for (int y = 0; y < m_Height; ++y)
            {
                const int frameY = int(info.pic_y) + y;
                const unsigned char* luma = planes[0].data + ptrdiff_t(frameY) * planes[0].stride;
                const unsigned char* cb = planes[1].data + ptrdiff_t(frameY >> yShift) * planes[1].stride;
                const unsigned char* cr = planes[2].data + ptrdiff_t(frameY >> yShift) * planes[2].stride;
                uint8_t* row = rgba.data() + size_t(y) * size_t(m_Width) * 4;
                for (int x = 0; x < m_Width; ++x)
                {
                    const int frameX = int(info.pic_x) + x;
                    // Video-range BT.601 in 16.16 fixed point.
                    const int c = (int(luma[frameX]) - 16) * 76309;
                    const int d = int(cb[frameX >> xShift]) - 128;
                    const int e = int(cr[frameX >> xShift]) - 128;
                    // For example, luma 235 with neutral chroma (d = e = 0) gives c = 219 x 76309
                    // = 16711671, and (c + 32768) >> 16 = 255 on every channel. Luma 16 gives 0.
                    row[x * 4 + 0] = Clamp((c + 104597 * e + 32768) >> 16);
                    row[x * 4 + 1] = Clamp((c - 25675 * d - 53279 * e + 32768) >> 16);
                    row[x * 4 + 2] = Clamp((c + 132201 * d + 32768) >> 16);
                    row[x * 4 + 3] = 255;
                }
            }
            return true;
        }
        if (out < 0)
            continue; // a gap in the stream
        if (ogg_sync_pageout(&state.sync, &page) == 1)
        {
            if (ogg_page_serialno(&page) == state.stream.serialno)
                ogg_stream_pagein(&state.stream, &page);
            continue;
        }
        if (!Feed())
            return false;
    }
}
