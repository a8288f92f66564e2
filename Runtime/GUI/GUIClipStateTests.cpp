/*
 * Checks the clip stack through a table of cases, each run on a fresh GUIClipState and log capture
 * and compared as one string built from what the case observed. A case drives Begin, Push, Pop,
 * End and SetMatrix on hand-built events and reads back mapped points, records, counts and logged
 * errors. A second test checks that IDList hands out the same IDs for the same hints on each pass
 * and how SkipToControlID moves the position.
 */
#include "Runtime/GUI/GUIClipState.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Runtime/Utilities/Word.h"
#include "Testing/LogCapture.h"

namespace
{
// %g drops trailing zeros, so 100 prints as "100" and -1.5 as "-1.5", which is what the expected
// strings rely on.
std::string Text(const Vector2f& v)
{
    return Format("(%g, %g)", v.x, v.y);
}

std::string Text(const Rectf& r)
{
    return Format("(%g, %g, %g, %g)", r.x, r.y, r.width, r.height);
}

// Only the type and position are set; delta keeps whatever GUIInputEvent gives it by default.
GUIInputEvent MouseAt(float x, float y, int type = GUIInputEvent::kMouseDown)
{
    GUIInputEvent event;
    event.type = type;
    event.mousePosition = Vector2f(x, y);
    return event;
}

// The name labels failures through SCOPED_TRACE; run receives the case's own stack and log
// capture.
struct ClipCase
{
    const char* name;
    std::function<std::string(GUIClipState&, LogCapture&)> run;
    const char* expected;
};
} // namespace

// Each case starts from a fresh stack and describes what it saw.
TEST(GUIClipState, StackCases)
{
    const ClipCase cases[] = {
        {"after Begin the identity maps both ways and everything is visible",
         [](GUIClipState& clip, LogCapture&)
         {
             GUIInputEvent event = MouseAt(3, 4);
             clip.Begin(event, event.type);
             return Text(clip.Clip(Vector2f(3, 4))) + Text(clip.Unclip(Vector2f(3, 4))) + Text(clip.GetVisibleRect()) +
                    Text(event.mousePosition);
         },
         "(3, 4)(3, 4)(-10000, -10000, 40000, 40000)(3, 4)"},
        {"a pushed region maps the mouse inside it; its right edge is outside",
         [](GUIClipState& clip, LogCapture&)
         {
             std::string seen;
             // Begin clears the stack, so both iterations start from the root: (15, 25) maps to
             // (5, 5) inside, while (110, 25) maps to (100, 5) and counts as outside because x 110
             // is the rectangle's right edge.
             for (Vector2f mouse : {Vector2f(15, 25), Vector2f(110, 25)})
             {
                 GUIInputEvent event = MouseAt(mouse.x, mouse.y);
                 clip.Begin(event, event.type);
                 clip.Push(event, event.type, Rectf(10, 20, 100, 50), Vector2f(0, 0), Vector2f(0, 0), false);
                 seen += Text(clip.GetTop().rect) + Text(event.mousePosition) + (clip.GetEnabled() ? "in " : "out ");
             }
             return seen;
         },
         "(10, 20, 100, 50)(5, 5)in (10, 20, 100, 50)(100, 5)out "},
        {"a child cut at its parent's edge scrolls by the cut; the top record cuts nothing",
         [](GUIClipState& clip, LogCapture&)
         {
             GUIInputEvent event = MouseAt(0, 0);
             clip.Begin(event, event.type);
             // Under the root nothing is cut, since -50 lies far inside -10000 to 30000.
             clip.Push(event, event.type, Rectf(-50, -60, 10, 10), Vector2f(0, 0), Vector2f(0, 0), false);
             std::string seen = Text(clip.GetTop().rect) + Text(clip.GetTop().scrollOffset);
             clip.Pop(event, event.type);
             clip.Push(event, event.type, Rectf(0, 0, 100, 100), Vector2f(0, 0), Vector2f(0, 0), false);
             // Left edge -5 in a parent at 0 is cut to 0, width 20 shrinks to 15, and the 5 moves
             // into the scroll, which is also the global scroll because the parent scrolls by 0.
             clip.Push(event, event.type, Rectf(-5, 10, 20, 20), Vector2f(0, 0), Vector2f(0, 0), false);
             return seen + Text(clip.GetTop().rect) + Text(clip.GetTop().scrollOffset) +
                    Text(clip.GetTop().globalScrollOffset);
         },
         "(-50, -60, 10, 10)(0, 0)(0, 10, 15, 20)(-5, 0)(-5, 0)"},
        {"a scroll-wheel event keeps its delta through pushes and pops; others get it in local space",
         [](GUIClipState& clip, LogCapture&)
         {
             std::string seen;
             // The same push, scale and pop sequence runs once with each event type to compare
             // their deltas.
             for (int type : {int(GUIInputEvent::kScrollWheel), int(GUIInputEvent::kMouseDrag)})
             {
                 GUIInputEvent event = MouseAt(40, 40, type);
                 event.delta = Vector2f(0, -3);
                 clip.Begin(event, type);
                 clip.Push(event, type, Rectf(10, 10, 50, 50), Vector2f(0, 0), Vector2f(0, 0), false);
                 Matrix4x4f scale;
                 scale.SetScale(Vector3f(2, 2, 1));
                 // Scale 2 halves mapped positions: (40, 40) and the stored previous (40, 43)
                 // become (10, 10) and (10, 11.5) in the pushed region, so the delta is (0, -1.5).
                 clip.SetMatrix(event, type, scale);
                 seen += Text(event.delta);
                 clip.Pop(event, type);
                 seen += Text(event.delta) + " ";
             }
             return seen;
         },
         "(0, -3)(0, -3) (0, -1.5)(0, -1.5) "},
        {"ending a repaint with one push too many reports it with the type",
         [](GUIClipState& clip, LogCapture& log)
         {
             // Begin and Push get a layout type, so Apply does no repaint device setup; only End
             // is given the repaint type.
             GUIInputEvent event = MouseAt(0, 0, GUIInputEvent::kLayout);
             clip.Begin(event, event.type);
             clip.Push(event, event.type, Rectf(0, 0, 10, 10), Vector2f(0, 0), Vector2f(0, 0), false);
             // Stack of two: logged as too many pushes, and one record is removed.
             clip.End(GUIInputEvent::kRepaint);
             std::string seen = log.Contains("You are pushing more GUIClips than you are popping. Make sure they are "
                                             "balanced (type:7)")
                                    ? "pushing(7) "
                                    : log.Text();
             // Only the root is left, so this End removes it without a message and the count reads
             // 0.
             clip.End(GUIInputEvent::kRepaint);
             seen += Format("%d ", int(clip.GetCount()));
             // The stack is empty now, which is the only way to reach the popping message.
             clip.End(GUIInputEvent::kRepaint);
             seen += log.Contains("You are popping more GUIClips than you are pushing. Make sure they are balanced "
                                  "(type:7)")
                         ? "popping(7) "
                         : log.Text();
             // A used event ends without a word.
             clip.Begin(event, event.type);
             clip.Push(event, event.type, Rectf(0, 0, 10, 10), Vector2f(0, 0), Vector2f(0, 0), false);
             // A used event also drops only one record, so the count reads 1 with no message.
             clip.End(GUIInputEvent::kUsed);
             return seen + Format("%d", int(clip.GetCount()));
         },
         "pushing(7) 0 popping(7) 1"},
        {"a matrix without an inverse is refused and the old one stays",
         [](GUIClipState& clip, LogCapture& log)
         {
             GUIInputEvent event = MouseAt(0, 0);
             clip.Begin(event, event.type);
             Matrix4x4f moved;
             moved.SetTranslate(Vector3f(5, 6, 0));
             clip.SetMatrix(event, event.type, moved);
             Matrix4x4f flat;
             // A zero z scale has no inverse, so SetMatrix logs and keeps the translation.
             flat.SetScale(Vector3f(1, 1, 0));
             clip.SetMatrix(event, event.type, flat);
             const bool refused = log.Contains("Ignoring invalid matrix assinged to GUI.matrix - the matrix needs to "
                                               "be invertible. Did you scale by 0 on Z-axis?");
             // Element 12 holds the x translation, as the expected 5 shows; (1, 1) maps to (6, 7)
             // through the kept translation.
             return std::string(refused ? "refused " : "taken ") + Text(clip.Unclip(Vector2f(1, 1))) +
                    Format(" %g", clip.GetMatrix()[12]);
         },
         "refused (6, 7) 5"},
        {"an empty stack answers zero and refuses pushes and pops",
         [](GUIClipState& clip, LogCapture& log)
         {
             GUIInputEvent event = MouseAt(3, 3);
             // The fresh stack is already empty; this checks that clearing it again does not fail.
             clip.EndThroughException();
             clip.Push(event, event.type, Rectf(0, 0, 10, 10), Vector2f(0, 0), Vector2f(0, 0), false);
             // Pop refuses a stack of one or fewer, so an empty one is logged too.
             clip.Pop(event, event.type);
             const bool logged = log.Contains("GUIClip pushing empty stack not allowed.") &&
                                 log.Contains("Invalid GUIClip stack popping");
             return Text(clip.Clip(Vector2f(3, 3))) + Text(clip.Unclip(Vector2f(3, 3))) +
                    Text(clip.UnclipRect(Rectf(1, 2, 3, 4))) + (logged ? " logged" : " silent");
         },
         "(0, 0)(0, 0)(0, 0, 0, 0) logged"},
    };
    for (const ClipCase& c : cases)
    {
        // Each case gets its own log capture and stack, so no message or record carries over
        // between cases.
        SCOPED_TRACE(c.name);
        LogCapture log;
        GUIClipState clip;
        EXPECT_EQ(c.run(clip, log), c.expected);
    }
}

TEST(GUIControlIDs, HintsGiveTheSameIDsEachPass)
{
    IDList list;
    // IDs are consecutive from a: hints 7, 8, 7 give a, a + 1 and a + 2.
    const int a = list.CalculateNextFromHintList(7);
    EXPECT_EQ(list.CalculateNextFromHintList(8), a + 1);
    EXPECT_EQ(list.CalculateNextFromHintList(7), a + 2);
    // Rewinding the position replays the same hints to the same IDs.
    list.position = 0;
    EXPECT_EQ(list.CalculateNextFromHintList(7), a);
    EXPECT_EQ(list.CalculateNextFromHintList(8), a + 1);
    EXPECT_EQ(list.CalculateNextFromHintList(7), a + 2);
    // A hint not found from the position on appends a pair; a skip moves to an ID, not past it.
    EXPECT_EQ(list.CalculateNextFromHintList(8), a + 3);
    // From position 4 the entry for a + 1 at index 1 is not reached, so the position stays 4.
    list.SkipToControlID(a + 1);
    EXPECT_EQ(list.position, 4u);
    list.position = 0;
    list.SkipToControlID(a + 1);
    EXPECT_EQ(list.position, 1u);
    // An ID in no entry leaves the position unchanged.
    list.SkipToControlID(12345);
    EXPECT_EQ(list.position, 1u);
}
