#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Encodes RGBA frames (rows top first) into an Ogg Theora movie in memory: 4:2:0, the frame padded to multiples of
// 16 with the picture at the top left, a key frame every 16 frames.
class TheoraMovieWriter
{
public:
    // quality 0 (smallest) to 63 (best).
    TheoraMovieWriter(int width, int height, int framesPerSecond, int quality = 48);
    ~TheoraMovieWriter();
    TheoraMovieWriter(const TheoraMovieWriter&) = delete;
    TheoraMovieWriter& operator=(const TheoraMovieWriter&) = delete;

    // False with the reason when the encoder refuses the size or the frame.
    bool AddFrame(const std::vector<uint8_t>& rgba, std::string& error);
    // The finished file; no frame can be added after it.
    bool Finish(std::vector<uint8_t>& file, std::string& error);

private:
    struct State;
    bool Encode(bool last, std::string& error);

    State* m_State;
    int m_Width;
    int m_Height;
    std::vector<uint8_t> m_Pending; // the last frame, encoded when the next one comes or at the end
};
