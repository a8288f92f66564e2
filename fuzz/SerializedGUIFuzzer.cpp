// Serialized files holding GUI elements: every object read, and each GUI text and texture measured and hit-tested
// on a few screens (the text laid out in a rectangle font).

#include <cstdint>

#include "Runtime/Camera/RenderLayers/GUIText.h"
#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Runtime/Filters/Misc/TextMeshGenerator2.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Testing/BoxFont.h"
#include "Testing/PlayerClasses.h"
#include "fuzz/SerializedFileInput.h"

namespace
{
void DropConsole(LogType, const char*, void*) {}

Font* s_Font = nullptr;

// The box font with a material, only so the text counts as drawable.
Font* MakeFont()
{
    Font* font = MakeBoxFont();
    font->SetDefaultMaterial(PPtr<Vezud::Material>(ProduceObject<Vezud::Material>()));
    return font;
}

void Measure(GUIElement& element)
{
    const Rectf screens[] = {Rectf(0, 0, 480, 320), Rectf(10, 20, 0, 0), Rectf(0, 0, -5, 1e30F)};
    for (const Rectf& screen : screens)
    {
        (void)element.GetScreenRect(screen);
        (void)element.HitTest(Vector2f(10, 10), screen);
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetConsoleHook(&DropConsole, nullptr);
    RegisterPlayerClassesOnce();
    s_Font = MakeFont();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ReadEveryObject(data, size,
                    [](Object& object)
                    {
                        if (auto* text = dynamic_cast<GUIText*>(&object))
                        {
                            text->SetFont(s_Font);
                            Measure(*text);
                        }
                        else if (auto* texture = dynamic_cast<GUITexture*>(&object))
                            Measure(*texture);
                    });
    TextMeshGenerator2::DiscardAll();
    return 0;
}
