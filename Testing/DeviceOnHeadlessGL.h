#pragma once

#include <gtest/gtest.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Testing/HeadlessGL.h"
#include "Testing/PlayerClasses.h"

// A device on the headless context as the device instance, the player's classes registered; the capability
// record is put back afterwards.
class DeviceOnHeadlessGL : public ::testing::Test
{
protected:
    static constexpr int kSize = 32;
    HeadlessGL context{kSize, kSize};
    GraphicsCaps savedCaps = GetGraphicsCaps();
    GfxDevice* device = nullptr;

    void SetUp() override
    {
        RegisterPlayerClassesOnce();
        VEZUD_REQUIRE_GL(context);
        device = CreateGfxDeviceGLES();
        ASSERT_NE(device, nullptr);
        SetGfxDeviceInstance(device);
        device->SetViewport(0, 0, kSize, kSize);
    }
    void TearDown() override
    {
        SetGfxDeviceInstance(nullptr);
        if (device != nullptr)
            VezudDelete(device, kMemRenderer);
        GetGraphicsCaps() = savedCaps;
    }

    // The texture over the whole target (identity matrices, white vertex colour, texture modulated).
    void DrawTexturedQuad(int textureID)
    {
        static const GLfloat kPositions[] = {-1, -1, 1, -1, -1, 1, 1, 1};
        static const GLfloat kUVs[] = {0, 0, 1, 0, 0, 1, 1, 1};
        device->SetTexture(0, textureID, 2);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_LIGHTING);
        glColor4f(1, 1, 1, 1);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(2, GL_FLOAT, 0, kPositions);
        glClientActiveTexture(GL_TEXTURE0);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, 0, kUVs);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
    }

    // The pixel at the centre of cell (x, y) of a cells x cells grid over the target.
    void ReadCell(int cells, int x, int y, unsigned char rgba[4])
    {
        const int cell = kSize / cells;
        context.ReadPixel(x * cell + cell / 2, y * cell + cell / 2, rgba);
    }
};

// Channels within 1 of each other.
inline bool Near(const unsigned char* a, const unsigned char* b)
{
    for (int i = 0; i < 4; ++i)
        if (a[i] - b[i] > 1 || b[i] - a[i] > 1)
            return false;
    return true;
}
