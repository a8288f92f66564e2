// Writes occlusion blocks into the folder given: a few objects, gates and cells.

#include <fstream>
#include <string>
#include <vector>

#include "Platform/Occlusion/OcclusionWriter.h"

int main(int argc, char** argv)
{
    if (argc < 2)
        return 1;
    const float low[3] = {-1, -1, -1};
    const float high[3] = {1, 1, 1};
    const float wide[3] = {10, 10, 10};
    const float wideLow[3] = {-10, -10, -10};
    for (int seed = 0; seed < 3; ++seed)
    {
        Occlusion::Writer writer;
        // Seeds get 3, 33 and 63 objects and 1, 2 and 3 gates, with gate IDs counting up from 100.
        for (int i = 0; i < 3 + 30 * seed; ++i)
            writer.AddObject(i, low, high);
        for (int i = 0; i < seed + 1; ++i)
            writer.AddGate(100 + i, low, high);
        // The same two cells go into every seed: a wide one over objects 0 to 2 and a unit one
        // over object 0 whose last list is empty.
        writer.AddCell(wideLow, wide, {0, 1, 2}, {{1}, {2}});
        writer.AddCell(low, high, {0}, {});
        const std::vector<uint8_t> block = writer.Write();
        // Files are named seed0 to seed2.
        std::ofstream(std::string(argv[1]) + "/seed" + std::to_string(seed), std::ios::binary)
            .write(reinterpret_cast<const char*>(block.data()), std::streamsize(block.size()));
    }
    return 0;
}
