/*
 * Turns RGBA frames into an Ogg Theora file built up in memory. The constructor sets up a 4:2:0
 * encoder for a frame padded to multiples of 16 and writes the header pages. Each AddFrame encodes
 * the previously held frame and then holds the new one, so Finish can encode the final frame with
 * the end-of-stream flag and flush the last pages. Encode writes the held frame into the three
 * planes kept in State, which persist from frame to frame.
 */
#include "Platform/Services/TheoraMovieWriter.h"

#include <ogg/ogg.h>
#include <theora/theoraenc.h>

namespace
{
uint8_t Clamp(int value)
{
    return uint8_t(value < 0 ? 0 : (value > 255 ? 255 : value));
}
} // namespace

// The writer's constructor initialises stream and info before any early return, so the destructor
// may always clear them.
struct TheoraMovieWriter::State
{
    th_info info;
    th_enc_ctx* encoder = nullptr;
    ogg_stream_state stream;
    std::vector<uint8_t> file;
    std::vector<uint8_t> planes[3];
    bool finished = false;

    ~State()
    {
        if (encoder != nullptr)
            th_encode_free(encoder);
        ogg_stream_clear(&stream);
        th_info_clear(&info);
    }
    void Append(const ogg_page& page)
    {
        file.insert(file.end(), page.header, page.header + page.header_len);
        file.insert(file.end(), page.body, page.body + page.body_len);
    }
    // pageout emits only full pages, while flush forces out whatever is buffered, even a partial
    // page.
    void Pages(bool flush)
    {
        ogg_page page;
        while (flush ? ogg_stream_flush(&stream, &page) > 0 : ogg_stream_pageout(&stream, &page) > 0)
            Append(page);
    }
};

TheoraMovieWriter::TheoraMovieWriter(int width, int height, int framesPerSecond, int quality)
    : m_State(new State)
    , m_Width(width)
    , m_Height(height)
{
    State& state = *m_State;
    ogg_stream_init(&state.stream, 0x5645); // any serial number
    th_info_init(&state.info);
    if (width <= 0 || height <= 0 || framesPerSecond <= 0)
        return;
    th_info& info = state.info;
    // Rounded up to the next multiple of 16: 37 gives 48 and 21 gives 32. The picture sits at the
    // top left.
    info.frame_width = (unsigned(width) + 15) & ~15u;
    info.frame_height = (unsigned(height) + 15) & ~15u;
    info.pic_width = unsigned(width);
    info.pic_height = unsigned(height);
    info.pic_x = 0;
    info.pic_y = 0;
    info.fps_numerator = unsigned(framesPerSecond);
    info.fps_denominator = 1;
    info.aspect_numerator = 1;
    info.aspect_denominator = 1;
    info.colorspace = TH_CS_UNSPECIFIED;
    info.pixel_fmt = TH_PF_420;
    info.quality = quality;
    info.target_bitrate = 0;
    // A granule shift of 4 allows at most 16 frames between key frames.
    info.keyframe_granule_shift = 4;
    state.encoder = th_encode_alloc(&info);
    if (state.encoder == nullptr)
        return;
    th_comment comment;
    th_comment_init(&comment);
    ogg_packet packet;
    // Header packets come one at a time until flushheader returns 0.
    while (th_encode_flushheader(state.encoder, &comment, &packet) > 0)
    {
        ogg_stream_packetin(&state.stream, &packet);
        if (packet.b_o_s)
            state.Pages(true); // the first header alone on the first page
    }
    th_comment_clear(&comment);
    // The remaining headers are flushed so that the first frame packet starts a new page.
    state.Pages(true);
    // Luma starts at 16 and chroma at 128, which is video-range black. Encode never writes the
    // padding outside the picture, so the padding keeps these values.
    state.planes[0].assign(size_t(info.frame_width) * info.frame_height, 16);
    state.planes[1].assign(size_t(info.frame_width / 2) * (info.frame_height / 2), 128);
    state.planes[2].assign(size_t(info.frame_width / 2) * (info.frame_height / 2), 128);
}

TheoraMovieWriter::~TheoraMovieWriter()
{
    delete m_State;
}

bool TheoraMovieWriter::AddFrame(const std::vector<uint8_t>& rgba, std::string& error)
{
    if (m_State->encoder == nullptr || m_State->finished)
    {
        error = "The movie encoder is not ready";
        return false;
    }
    if (rgba.size() != size_t(m_Width) * size_t(m_Height) * 4)
    {
        error = "A movie frame has the wrong size";
        return false;
    }
    // The held frame is encoded only now, because only Finish knows which frame is last. If that
    // encode fails, the old frame stays held and the new one is refused.
    if (!m_Pending.empty() && !Encode(false, error))
        return false;
    m_Pending = rgba;
    return true;
}

bool TheoraMovieWriter::Encode(bool last, std::string& error)
{
    State& state = *m_State;
    const unsigned frameWidth = state.info.frame_width;
    const unsigned chromaWidth = frameWidth / 2;
    // Video-range BT.601; chroma from the average of each 2 x 2 block.
    for (int y = 0; y < m_Height; ++y)
        for (int x = 0; x < m_Width; ++x)
        {
            const uint8_t* p = &m_Pending[(size_t(y) * size_t(m_Width) + size_t(x)) * 4];
            // White gives (56284 x 255 + 32768) / 65536 + 16 = 219 + 16 = 235, and black gives 16.
            state.planes[0][size_t(y) * frameWidth + size_t(x)] =
                Clamp((16829 * p[0] + 33039 * p[1] + 6416 * p[2] + 32768) / 65536 + 16);
        }
    // One chroma sample per 2 x 2 block. At an odd edge only pixels inside the picture are
    // averaged: at the corner of a 37 x 21 picture n is 1, and it is never 0.
    for (int y = 0; y < (m_Height + 1) / 2; ++y)
        for (int x = 0; x < (m_Width + 1) / 2; ++x)
        {
            int r = 0, g = 0, b = 0, n = 0;
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx)
                {
                    const int px = x * 2 + dx, py = y * 2 + dy;
                    if (px >= m_Width || py >= m_Height)
                        continue;
                    const uint8_t* p = &m_Pending[(size_t(py) * size_t(m_Width) + size_t(px)) * 4];
                    r += p[0];
                    g += p[1];
                    b += p[2];
                    ++n;
                }
            r /= n;
            g /= n;
            b /= n;
            // The coefficients in each formula sum to 0, so a grey pixel gets 128 in both chroma
            // planes.
            state.planes[1][size_t(y) * chromaWidth + size_t(x)] =
                Clamp((-9714 * r - 19070 * g + 28784 * b + 32768) / 65536 + 128);
            state.planes[2][size_t(y) * chromaWidth + size_t(x)] =
                Clamp((28784 * r - 24103 * g - 4681 * b + 32768) / 65536 + 128);
        }
    // The buffer describes the whole padded frame, with chroma at half width and half height.
    th_ycbcr_buffer buffer;
    buffer[0].width = int(frameWidth);
    buffer[0].height = int(state.info.frame_height);
    buffer[0].stride = int(frameWidth);
    buffer[0].data = state.planes[0].data();
    for (int i = 1; i < 3; ++i)
    {
        buffer[i].width = int(chromaWidth);
        buffer[i].height = int(state.info.frame_height / 2);
        buffer[i].stride = int(chromaWidth);
        buffer[i].data = state.planes[i].data();
    }
    if (th_encode_ycbcr_in(state.encoder, buffer) != 0)
    {
        error = "The movie encoder refused a frame";
        return false;
    }
    ogg_packet packet;
    // With last set, the final packet is marked end of stream. Pages are written out as they fill.
    while (th_encode_packetout(state.encoder, last ? 1 : 0, &packet) > 0)
    {
        ogg_stream_packetin(&state.stream, &packet);
        state.Pages(false);
    }
    return true;
}

bool TheoraMovieWriter::Finish(std::vector<uint8_t>& file, std::string& error)
{
    State& state = *m_State;
    if (state.encoder == nullptr || state.finished || m_Pending.empty())
    {
        error = state.encoder == nullptr ? "The movie encoder refused the size" : "The movie has no frames";
        return false;
    }
    if (!Encode(true, error))
        return false;
    // Flushes the partial last page. finished then refuses later AddFrame and Finish calls, and
    // file receives a copy of the whole movie.
    state.Pages(true);
    state.finished = true;
    file = state.file;
    return true;
}
