// A frame drawn through every geometry path, compared with its committed reference image.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "External/shaderlab/Library/PropertySheet.h"
#include "External/shaderlab/Library/TextureBinding.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/PNGCoding.h"
#include "Testing/GfxDeviceFixtures.h"
#include "Testing/ReferenceImage.h"

namespace
{
// Reference image path, built by string-literal concatenation with the test data directory macro.
const char* const kReference = VEZUD_GFX_TEST_DATA "/GeometryFrame.png";

// 12 bytes of position and 4 colour bytes; sizeof(Vertex) is the stride given to the vertex buffer
// data.
struct Vertex
{
    float x, y, z;
    UInt8 r, g, b, a;
};

class DrawnFrame : public HeadlessDeviceInstance
{
protected:
    // GL name made in DrawFrame; 0 means none was created, so TearDown deletes nothing.
    GLuint texture = 0;
    // Deletes the texture before the base fixture's own TearDown runs.
    void TearDown() override
    {
        if (texture != 0)
            glDeleteTextures(1, &texture);
        HeadlessDeviceInstance::TearDown();
    }

    void DrawFrame()
    {
        ChannelAssigns channels;
        channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        channels.Bind(kShaderChannelColor, kVertexCompColor);
        // One bit per bound channel, for the dynamic batch.
        const UInt32 mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);

        // A mesh triangle through a vertex buffer, in the lower left.
        const Vertex triangle[3] = {
            {-1, -1, 0, 255, 0, 0, 255}, {0, -1, 0, 0, 255, 0, 255}, {-1, 0, 0, 0, 0, 255, 255}};
        // The channel pointers point into the local array, so the data must stay in scope until
        // each draw that uses it.
        VertexBufferData data;
        data.channel[kShaderChannelVertex] = const_cast<float*>(&triangle[0].x);
        data.channel[kShaderChannelColor] = const_cast<UInt8*>(&triangle[0].r);
        data.stride = sizeof(Vertex);
        data.vertexCount = 3;
        // The triangle draws only the first three indices; each batched quad uses all six, as
        // triangles 0,1,2 and 2,1,3.
        const UInt16 indices[6] = {0, 1, 2, 2, 1, 3};
        VBO* vbo = device->CreateVBO();
        vbo->UpdateVertexData(data);
        vbo->UpdateIndexData(IndexBufferData{indices, 3});
        vbo->DrawVBO(channels, 0, 3, false, 1, 0, 3, 0);
        device->DeleteVBO(vbo);

        // A grid of small quads batched into the streamed buffer, in the lower right.
        const Vertex quad[4] = {{0, 0, 0, 255, 255, 0, 255},
                                {0.2F, 0, 0, 255, 128, 0, 255},
                                {0, 0.2F, 0, 255, 255, 255, 255},
                                {0.2F, 0.2F, 0, 128, 255, 0, 255}};
        data.channel[kShaderChannelVertex] = const_cast<float*>(&quad[0].x);
        data.channel[kShaderChannelColor] = const_cast<UInt8*>(&quad[0].r);
        data.vertexCount = 4;
        // Room for 16 quads: 64 vertices and 96 indices, matching the loop below.
        device->BeginDynamicBatching(channels, mask, 16 * 4, 16 * 6, false);
        for (int k = 0; k < 16; ++k)
        {
            Matrix4x4f m;
            // 4 by 4 grid with 0.24 spacing for 0.2-wide quads: x spans 0.05..0.97 and y spans
            // -0.95..-0.03.
            m.SetTranslate(Vector3f(0.05F + 0.24F * float(k % 4), -0.95F + 0.24F * float(k / 4), 0));
            device->DynamicBatchMesh(m, data, 0, 4, indices, 0, 6);
        }
        device->EndDynamicBatching(0, 32);

        // A textured quad combined in two stages, in the upper left, and immediate lines across the top.
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        // 2 by 2 RGBA checker of light and dark texels.
        const UInt8 checker[16] = {255, 255, 255, 255, 64, 64, 64, 255, 64, 64, 64, 255, 255, 255, 255, 255};
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, checker);
        // The raw GL calls above changed the texture binding without going through the device.
        device->InvalidateState();
        device->SetTextureParams(int(texture), 2, kTexFilterNearest, kTexWrapRepeat, 1, false);
        SharedObjectPtr<ShaderLab::PropertySheet> sheetRef(new ShaderLab::PropertySheet());
        ShaderLab::PropertySheet& sheet = *sheetRef;
        sheet.GetOrCreateTexture(1).texEnv->Bind(int(texture), 2, nullptr, nullptr);
        ShaderLab::TextureBinding stages[2];
        stages[0].texEnvName = stages[1].texEnvName = 1;
        stages[0].combColor = 0x01010103u; // texture * primary
        stages[1].combColor = 0x01008102u; // previous lerp (texture) constant
        stages[1].hasConstantColor = true;
        stages[1].constantColor = Vector4f(0, 0.5F, 1, 1);
        device->SetTextureStage(ShaderLab::TextureBindingList{2, stages}, &sheet);
        const float orange[4] = {1, 0.6F, 0.2F, 1};
        device->SetColor(orange);
        device->ImmediateBegin(kPrimitiveQuads);
        const float corners[4][2] = {{-0.9F, 0.1F}, {-0.1F, 0.1F}, {-0.1F, 0.9F}, {-0.9F, 0.9F}};
        for (const auto& c : corners)
        {
            // Maps the quad's corners from -0.9..-0.1 and 0.1..0.9 to texture coordinates 0..2, so
            // with repeat wrap the checker shows twice along each axis.
            device->ImmediateTexCoordAll((c[0] + 0.9F) * 2.5F, (c[1] - 0.1F) * 2.5F);
            device->ImmediateVertex(c[0], c[1], 0);
        }
        device->ImmediateEnd();
        // An empty stage list turns texturing off for the lines.
        device->SetTextureStage(ShaderLab::TextureBindingList{0, nullptr}, nullptr);
        const float white[4] = {1, 1, 1, 1};
        device->SetColor(white);
        device->ImmediateBegin(kPrimitiveLines);
        for (int i = 0; i < 4; ++i)
        {
            // Lines at y = 0.2, 0.4, 0.6 and 0.8, each raised by 1/64.
            const float y = 0.2F + 0.2F * float(i) + 1.0F / 64;
            device->ImmediateVertex(0.05F, y, 0);
            device->ImmediateVertex(0.95F, y, 0);
        }
        device->ImmediateEnd();
        // Finishes drawing before the screen is read back.
        device->Finish();
    }
};
} // namespace

TEST_F(DrawnFrame, MatchesItsReferenceImageWithinOnePerChannel)
{
    DrawFrame();
    // Any GL error raised while drawing fails the test before the image is compared.
    ASSERT_EQ(GLES().GetError(), static_cast<GLenum>(GL_NO_ERROR));
    Image frame(kSize, kSize, kTexFormatRGBA32);
    ASSERT_TRUE(device->GrabScreen(0, 0, kSize, kSize, frame.GetImageData()));
    // An empty string means every channel is within 1 of the reference.
    EXPECT_EQ(CompareWithReferenceImage(frame, kReference, 1), "");
}
