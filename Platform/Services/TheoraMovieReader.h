#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// A movie file: the first Theora video stream of an Ogg file, read from a file or from memory, its frames decoded one
// at a time into RGBA (alpha 255, rows top first, the picture region only). Other streams are skipped. Input comes
// from outside, so sizes are capped and a damaged packet is skipped, never trusted.
class TheoraMovieReader
{
public:
    TheoraMovieReader();
    ~TheoraMovieReader();
    TheoraMovieReader(const TheoraMovieReader&) = delete;
    TheoraMovieReader& operator=(const TheoraMovieReader&) = delete;

    // Reads up to the first frame. False with the reason when it is not an Ogg file holding a Theora video.
    bool OpenFile(const std::string& path, std::string& error);
    bool OpenMemory(const uint8_t* data, size_t size, std::string& error);

    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    double GetFrameRate() const { return m_FrameRate; }

    // The next frame into rgba (GetWidth x GetHeight x 4 bytes); false at the end of the stream.
    bool ReadFrame(std::vector<uint8_t>& rgba);

    // The largest frame read, in pixels (a header asking for more is refused).
    static constexpr uint64_t kMaxFramePixels = 2048 * 2048;

private:
    struct State;
    bool Open(std::string& error);
    // More bytes into the Ogg reader; false at the end of the input.
    bool Feed();

    std::unique_ptr<State> m_State;
    FILE* m_File = nullptr;
    const uint8_t* m_Data = nullptr;
    size_t m_Size = 0;
    size_t m_Offset = 0;
    int m_Width = 0;
    int m_Height = 0;
    double m_FrameRate = 0;
};
