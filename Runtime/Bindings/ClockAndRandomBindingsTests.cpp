// Scripts reading the clock, drawing random numbers, and calling the gizmo and device classes.

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

#include "PlatformDependent/dAvodaVovoru/KeyboardDelegate.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/EngineRandom.h"
#include "Runtime/Misc/SystemInfo.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Testing/LogCapture.h"
#include "Testing/MonoTestHost/MonoTestHost.h"

namespace
{
// The result is taken to be a managed float array, and its elements are copied into a native
// vector in order.
std::vector<float> FloatsOf(MonoObject* object)
{
    MonoArray* array = reinterpret_cast<MonoArray*>(object);
    std::vector<float> values(mono_array_length(array));
    std::memcpy(values.data(), mono_array_addr(array, float, 0), values.size() * sizeof(float));
    return values;
}

TEST(ClockBindings, ScriptsReadTheTimeManagerAndItsScaleRule)
{
    TimeManager time(kMemBaseObject, kCreateObjectDefault);
    time.ResetToDefaults();
    // The current time manager is saved so it can be put back at the end of the test.
    GameManager* previous = ManagerContext::Instance().GetManager(ManagerContext::kTimeManager);
    ManagerContext::Instance().SetManager(ManagerContext::kTimeManager, &time);
    // Three frames with a 0.25 step make the delta time 0.25, which read[1] checks.
    time.SetFrameStep(0.25);
    for (int i = 0; i < 3; ++i)
        time.UpdateFrameTime();

    const std::vector<float> read = FloatsOf(MonoTestHost::CallTestMethod("ClockProbe", "Read"));
    // The order here must match the order in which the probe fills its array.
    const std::vector<float> expected = {float(time.GetCurTime()),    time.GetDeltaTime(),
                                         time.GetSmoothDeltaTime(),   time.GetFixedDeltaTime(),
                                         float(time.GetFrameCount()), float(time.GetRealtimeSinceStartup()),
                                         time.GetTimeScale()};
    EXPECT_EQ(read, expected);
    EXPECT_EQ(read[1], 0.25F);

    struct Case
    {
        float scale, stored;
        bool refused;
    };
    // A refused scale leaves the earlier value in place. 100 after 2 reads back 2, and 1e9 after
    // 99.5 reads back 99.5. The values -1 and 0 are stored and log no message.
    const Case cases[] = {{2.0F, 2.0F, false},   {100.0F, 2.0F, true}, {-1.0F, -1.0F, false},
                          {99.5F, 99.5F, false}, {1e9F, 99.5F, true},  {0.0F, 0.0F, false}};
    for (const Case& c : cases)
    {
        LogCapture log;
        float scale = c.scale;
        void* arguments[] = {&scale};
        MonoObject* result = MonoTestHost::CallTestMethod("ClockProbe", "SetScale", arguments);
        EXPECT_EQ(*static_cast<float*>(mono_object_unbox(result)), c.stored) << c.scale;
        EXPECT_EQ(log.Contains("Time.timeScale is out of range. Needs to be between 0.01 and 100."), c.refused)
            << c.scale;
        log.Take();
    }
    // Restoring the saved manager is reached even after a failed EXPECT, since EXPECT does not
    // stop the test.
    ManagerContext::Instance().SetManager(ManagerContext::kTimeManager, previous);
}

TEST(RandomBindings, ScriptDrawsFollowTheGeneratorInOrder)
{
    const UInt32 seed = 12345;
    // Seeding the shared generator lets a twin generator with the same seed reproduce every draw.
    GetScriptingRandomGenerator().Seed(seed);
    // The values are read as (min, max) pairs.
    const int ranges[] = {0, 10, 5, 5, 0, 1, 3, 0, -7, 7, INT_MIN, INT_MAX, INT_MAX, INT_MIN, 10, -10};
    MonoArray* array = mono_array_new(mono_domain_get(), mono_get_int32_class(), std::size(ranges));
    for (size_t i = 0; i < std::size(ranges); ++i)
        mono_array_set(array, int, i, ranges[i]);
    void* arguments[] = {array};
    const std::vector<float> draws = FloatsOf(MonoTestHost::CallTestMethod("RandomProbe", "Draws", arguments));

    // The same draws from a twin of the generator.
    Xorshift128Random twin(seed);
    std::vector<float> expected = {twin.NextUnitFloat(), twin.RangeFloat(-2.0F, 5.0F)};
    // This models the int draws. Equal bounds return the bound and consume no number. Otherwise
    // one NextUInt32 is taken and the result is offset from a toward b by next modulo the span.
    // The arithmetic is unsigned, so (INT_MAX, INT_MIN) has span 0xFFFFFFFF without overflow.
    for (size_t i = 0; i < std::size(ranges); i += 2)
    {
        const int a = ranges[i], b = ranges[i + 1];
        if (a == b)
        {
            expected.push_back(float(a));
            continue;
        }
        const UInt32 next = twin.NextUInt32();
        const UInt32 ua = UInt32(a), ub = UInt32(b);
        expected.push_back(float(int(a < b ? ua + next % (ub - ua) : ua - next % (ua - ub))));
    }
    // The sphere points come after the int draws, in this order.
    const Vector3f on = RandomPointOnUnitSphere(twin);
    const Vector3f inside = RandomPointInsideUnitSphere(twin);
    expected.insert(expected.end(), {on.x, on.y, on.z, inside.x, inside.y, inside.z});
    EXPECT_EQ(draws, expected);
    // draws[3] is the (5, 5) pair. draws[4] is (0, 1), where next % 1 is always 0.
    EXPECT_EQ(draws[3], 5.0F);
    EXPECT_EQ(draws[4], 0.0F);
}

TEST(RandomBindings, IntRangesStayInsideTheirBounds)
{
    struct Case
    {
        int min, max, low, high; // the result lies in [low, high]
    };
    // When min < max the result lies in [min, max - 1]; when min > max it lies in [max + 1, min].
    // For example (3, 0) gives 1 to 3.
    const Case cases[] = {{3, 0, 1, 3},
                          {0, 1, 0, 0},
                          {5, 5, 5, 5},
                          {INT_MIN, INT_MAX, INT_MIN, INT_MAX - 1},
                          {INT_MAX, INT_MIN, INT_MIN + 1, INT_MAX},
                          {-3, 2, -3, 1}};
    GetScriptingRandomGenerator().Seed(99);
    for (const Case& c : cases)
        for (int draw = 0; draw < 200; ++draw)
        {
            int min = c.min, max = c.max;
            void* arguments[] = {&min, &max};
            const int value = *static_cast<int*>(
                mono_object_unbox(MonoTestHost::CallTestMethod("RandomProbe", "RangeInt", arguments)));
            ASSERT_GE(value, c.low) << c.min << " " << c.max;
            ASSERT_LE(value, c.high) << c.min << " " << c.max;
        }
}

TEST(DeviceBindings, GizmosDoNothingAndTheDeviceCallsAnswer)
{
    LogCapture log;
    // The gizmo calls must return no error and must also write nothing to the log.
    EXPECT_EQ(MonoTestHost::CallTestMethodForString("DeviceProbe", "Gizmo"), "");
    EXPECT_EQ(log.Take(), "");
    MonoObject* generation = MonoTestHost::CallTestMethod("DeviceProbe", "Generation");
    EXPECT_EQ(*static_cast<int*>(mono_object_unbox(generation)), GetDeviceGeneration());

    // The old keyboard handle frees its record once and clears its pointer.
    KeyboardRequest* request = CreateKeyboardRequest("text", 0, false, false, false, false, "");
    // The record's address is passed by reference, so the probe can clear it.
    void* record = request;
    void* arguments[] = {&record};
    EXPECT_EQ(MonoTestHost::CallTestMethodForString("DeviceProbe", "DestroyKeyboardTwice", arguments), "0 0");
    // Tears down the keyboard delegate that CreateKeyboardRequest used.
    DestroyKeyboardDelegate();
}
} // namespace
