#include "Runtime/Camera/RenderLayers/GUITexture.h"

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Testing/CullingSceneTest.h"
#include "Testing/LogCapture.h"

namespace
{
class GUITextureTest : public CullingSceneTest
{
protected:
    LogCapture log;
};

const ColorRGBA kTint(10, 20, 30, 40);
} // namespace

// The transform's rectangle in viewport units plus the pixel inset.
TEST_F(GUITextureTest, ScreenRectIsTheTransformsRectanglePlusTheInset)
{
    GUITexture* texture = CreateGameObject("Panel", "Transform", "GUITexture", nullptr)->QueryComponent<GUITexture>();
    Transform& transform = TransformOf(texture->GetGameObjectPtr());
    transform.SetPosition(Vector3f(0.5F, 0.5F, 0));
    transform.SetLocalScale(Vector3f(0, 0, 1));
    texture->SetPixelInset(Rectf(-32, -32, 64, 64));
    EXPECT_EQ(texture->GetScreenRect(Rectf(0, 0, 480, 320)), Rectf(208, 128, 64, 64));
    transform.SetLocalScale(Vector3f(0.5F, 0.25F, 1));
    EXPECT_EQ(texture->GetScreenRect(Rectf(0, 0, 480, 320)), Rectf(88, 88, 304, 144));
    EXPECT_EQ(texture->GetColor(), ColorRGBAf(0.5F, 0.5F, 0.5F, 0.5F));
}

// The data of a texture that is not a power of two maps into its stored size; the mip limit halves both for a
// texture with mip maps only.
TEST_F(GUITextureTest, NPOTScaleMapsTheDataIntoTheStoredSize)
{
    Texture2D* plain = ProduceObject<Texture2D>();
    ASSERT_TRUE(plain->InitTexture(100, 60, kTexFormatRGBA32, 0));
    ASSERT_EQ(plain->GetGLWidth(), 128);
    ASSERT_EQ(plain->GetGLHeight(), 64);
    Vector2f scale = ComputeGUITextureNPOTScale(*plain);
    EXPECT_FLOAT_EQ(scale.x, 0.78125F * plain->GetUVScaleX());
    EXPECT_FLOAT_EQ(scale.y, 0.9375F * plain->GetUVScaleY());

    Texture2D* mipped = ProduceObject<Texture2D>();
    ASSERT_TRUE(mipped->InitTexture(100, 60, kTexFormatRGBA32));
    Texture::SetMasterTextureLimit(1, false);
    scale = ComputeGUITextureNPOTScale(*mipped);
    Texture::SetMasterTextureLimit(0, false);
    EXPECT_FLOAT_EQ(scale.x, 50.0F / 64.0F * mipped->GetUVScaleX());
    EXPECT_FLOAT_EQ(scale.y, 30.0F / 32.0F * mipped->GetUVScaleY());
}

// Snapped corners; one quad in GUI space without borders, nine cells otherwise, the borders' coordinates from the
// texture's size, rows from the texture's bottom edge.
TEST_F(GUITextureTest, MeshSnapsAndSlicesIntoNineCells)
{
    GUITextureVertex v[16];
    UInt16 indices[54];
    int indexCount = 0;
    const Rectf rect(10.4F, 20.6F, 99.9F, 50.2F);
    ASSERT_EQ(FillGUITextureMesh(rect, Rectf(0, 0, 1, 1), 0, 0, 0, 0, 64, 32, kTint, true, v, indices, indexCount), 4);
    EXPECT_EQ(indexCount, 6);
    EXPECT_EQ(v[0].position, Vector3f(10, 71, 0));
    EXPECT_EQ(v[3].position, Vector3f(110, 21, 0));
    EXPECT_EQ(v[0].uv, Vector2f(0, 0));
    EXPECT_EQ(v[3].uv, Vector2f(1, 1));
    EXPECT_EQ(v[2].color, kTint);
    const UInt16 quad[6] = {0, 2, 1, 1, 2, 3};
    EXPECT_TRUE(std::equal(quad, quad + 6, indices));

    // Left 8, right 4, top 2, bottom 16 of a 64 x 32 texture, in GUI space: the bottom row at y1.
    ASSERT_EQ(FillGUITextureMesh(rect, Rectf(0, 0, 1, 1), 8, 4, 2, 16, 64, 32, kTint, true, v, indices, indexCount),
              16);
    EXPECT_EQ(indexCount, 54);
    EXPECT_EQ(v[1].position, Vector3f(18, 71, 0));
    EXPECT_EQ(v[6].position, Vector3f(106, 55, 0));
    EXPECT_EQ(v[15].position, Vector3f(110, 21, 0));
    EXPECT_EQ(v[5].uv, Vector2f(0.125F, 0.5F));
    EXPECT_EQ(v[10].uv, Vector2f(1 - 4.0F / 64, 1 - 2.0F / 32));
    const UInt16 lastCell[6] = {10, 14, 11, 11, 14, 15};
    EXPECT_TRUE(std::equal(lastCell, lastCell + 6, indices + 48));
    // The element's mesh (y up) always has nine cells; its rows run upwards from y0.
    ASSERT_EQ(FillGUITextureMesh(rect, Rectf(0, 0, 1, 1), 0, 0, 0, 0, 64, 32, kTint, false, v, indices, indexCount),
              16);
    EXPECT_EQ(v[0].position, Vector3f(10, 21, 0));
    EXPECT_EQ(v[4].position, Vector3f(10, 21, 0));
    EXPECT_EQ(v[15].position, Vector3f(110, 71, 0));
    // Borders wider than the rectangle still build, the middle column inverted.
    FillGUITextureMesh(Rectf(0, 0, 10, 10), Rectf(0, 0, 1, 1), 8, 8, 0, 0, 64, 32, kTint, true, v, indices, indexCount);
    EXPECT_EQ(v[1].position.x, 8.0F);
    EXPECT_EQ(v[2].position.x, 2.0F);
}

TEST_F(GUITextureTest, DrawingWithoutATextureIsAnError)
{
    DrawGUITexture(Rectf(0, 0, 10, 10), nullptr, kTint);
    EXPECT_TRUE(log.Contains("DrawGUITexture: texture is null"));
}
