/*
 * Keeps the named input axes and the device state they read, and serializes the axes with key
 * codes stored as key names. Keys arrive through SetKeyState, joystick values through
 * SetJoystickAxis, and mouse and window deltas through public fields. Each frame, ProcessInput
 * merges the joystick rows into row 0 and then updates every axis. Scripts then query GetKey,
 * GetAxis and GetButton, and EndFrame clears the one-frame edges and deltas. Held keys persist
 * across frames until they are released or until ResetInput zeroes all device and axis state.
 */
#include "Runtime/Input/InputManager.h"

#include <cmath>
#include <map>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Builds one axis from key names, converting each through NameToKeyCode. Descriptive names and
// joyNum keep their defaults, so every joystick axis built here reads row 0, which is the merged
// row.
InputAxis MakeAxis(const char* name, int type, const char* positive, const char* negative, const char* altPositive,
                   const char* altNegative, float gravity, float dead, float sensitivity, bool snap, bool invert,
                   int axis)
{
    InputAxis result;
    result.name = name;
    result.type = type;
    result.positiveButton = NameToKeyCode(positive);
    result.negativeButton = NameToKeyCode(negative);
    result.altPositiveButton = NameToKeyCode(altPositive);
    result.altNegativeButton = NameToKeyCode(altNegative);
    result.gravity = gravity;
    result.dead = dead;
    result.sensitivity = sensitivity;
    result.snap = snap;
    result.invert = invert;
    result.axis = axis;
    return result;
}

// Key names as the file stores them.
template <class TransferFunction>
void TransferKey(TransferFunction& transfer, int& code, const char* name, TransferMetaFlags flags = kNoTransferFlags)
{
    std::string text;
    // Only the name goes into the stream, never the numeric code.
    if (!transfer.IsReading())
        text = KeyCodeToName(code);
    transfer.Transfer(text, name, flags);
    // A name that NameToKeyCode does not know, such as a wrongly cased one, reads back as 0, and
    // TestBit never reports 0 as pressed.
    if (transfer.IsReading())
        code = NameToKeyCode(text);
}
} // namespace

// One function both reads and writes, so this order, including the Align after the two bools, is
// the stored layout for both directions.
template <class TransferFunction> void InputAxis::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(name, "m_Name");
    TRANSFER(descriptiveName);
    TRANSFER(descriptiveNegativeName);
    TransferKey(transfer, negativeButton, "negativeButton", kScriptField);
    TransferKey(transfer, positiveButton, "positiveButton", kScriptField);
    TransferKey(transfer, altNegativeButton, "altNegativeButton");
    TransferKey(transfer, altPositiveButton, "altPositiveButton");
    TRANSFER(gravity);
    TRANSFER(dead);
    transfer.Transfer(sensitivity, "sensitivity", kScriptField);
    TRANSFER(snap);
    TRANSFER(invert);
    transfer.Align();
    transfer.Transfer(type, "type", kScriptField);
    TRANSFER(axis);
    TRANSFER(joyNum);
}

void InputAxis::Update(const InputManager& input, float dt)
{
    // Works on the un-inverted value: value is stored with invert applied, so it is flipped back
    // here and both results are flipped again at the end. rawValue is the unshaped input.
    float v = invert ? -value : value;
    float r = rawValue;
    switch (type)
    {
    case kKeyOrButton:
    {
        bool pos = input.GetKey(positiveButton) || input.GetKey(altPositiveButton);
        bool neg = input.GetKey(negativeButton) || input.GetKey(altNegativeButton);
        // Holding both directions cancels them: raw goes to 0, but the value stays where it was.
        if (pos && neg)
            r = 0.0f;
        else if (pos)
        {
            r = 1.0f;
            // With snap, pressing against a negative value jumps it to 0 instead of ramping.
            // Otherwise it rises by sensitivity per second, plus gravity while still below 0, so
            // reversing is faster. Example: from -0.5 with gravity 3, sensitivity 3 and dt 0.05,
            // the result is -0.5 + 0.15 + 0.15 = -0.2.
            if (snap && v < 0.0f)
                v = 0.0f;
            else
            {
                v += dt * sensitivity;
                if (v < 0.0f)
                    v += dt * gravity;
                if (v >= 1.0f)
                    v = 1.0f;
            }
        }
        else if (neg)
        {
            r = -1.0f;
            if (snap && v > 0.0f)
                v = 0.0f;
            else
            {
                v -= dt * sensitivity;
                if (v > 0.0f)
                    v -= dt * gravity;
                if (v <= -1.0f)
                    v = -1.0f;
            }
        }
        else
        {
            r = 0.0f;
            // With no key held, gravity pulls toward 0 without crossing it; a gravity of 0 leaves
            // the value where it stopped. Example: 0.01 with gravity 3 and dt 0.1 ends at 0, not
            // -0.29.
            if (gravity != 0.0f)
            {
                if (v > 0.0f)
                    v = std::max(v - gravity * dt, 0.0f);
                else if (v < 0.0f)
                    v = std::min(v + gravity * dt, 0.0f);
            }
        }
        break;
    }
    case kMouseMovement:
    {
        // Axis 0 reads x, 1 reads y and any other value reads z, which the scroll-wheel default
        // uses through axis 2.
        float d = axis == 0 ? input.mouseDelta.x : axis == 1 ? input.mouseDelta.y : input.mouseDelta.z;
        r = d;
        v = d * sensitivity;
        break;
    }
    case kJoystickAxis:
    {
        // A negative joyNum or axis wraps to a large unsigned value, which GetJoystickAxis answers
        // with 0.
        float d = input.GetJoystickAxis(unsigned(joyNum), unsigned(axis));
        r = d;
        v = d * sensitivity;
        // The value is clamped to ±1 first, then zeroed inside the dead zone, and the rest is
        // rescaled to run from 0 at the dead edge to 1 at full. Example: dead 0.19 and input 0.5
        // at sensitivity 1 give (0.5-0.19)/0.81 ≈ 0.383.
        if (v > 1.0f)
            v = 1.0f;
        else if (v < -1.0f)
            v = -1.0f;
        else if (-dead < v && v < dead)
            v = 0.0f;
        else if (v > 0.0f)
            v = (v - dead) / (1.0f - dead);
        else
            v = (v + dead) / (1.0f - dead);
        break;
    }
    case kWindowMovement:
    {
        // Any nonzero axis reads y.
        float d = axis != 0 ? input.windowMovementDelta.y : input.windowMovementDelta.x;
        r = d;
        v = d * sensitivity;
        break;
    }
    default:
        break;
    }
    if (invert)
    {
        v = -v;
        r = -r;
    }
    value = v;
    rawValue = r;
}

// Each key state is a bitset of 32-bit words, with kKeyCount rounded up to whole words. The
// joystick table starts as all zeros.
InputManager::InputManager(MemoryLabel label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
    , m_HeldKeys((kKeyCount + 31) / 32, 0)
    , m_KeysDown((kKeyCount + 31) / 32, 0)
    , m_KeysUp((kKeyCount + 31) / 32, 0)
    , m_Joysticks(kJoystickRows, std::vector<float>(kJoystickAxes, 0.0f))
{
    // The key table is built now, not on first use.
    NameToKeyCode(std::string());
    // A fresh manager therefore starts with 17 axes.
    MakeDefaultAxes();
}

template <class TransferFunction> void InputManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The remap pass stops after the base class, because the axes hold no object references.
    if (transfer.IsRemapPPtrTransfer())
        return;
    transfer.Transfer(m_Axes, "m_Axes", kScriptField);
}
IMPLEMENT_OBJECT_SERIALIZE(InputManager)
IMPLEMENT_OBJECT_CLASS(InputManager)

void InputManager::ResetToDefaults()
{
    // MakeDefaultAxes appends, so clearing first keeps the defaults from doubling.
    m_Axes.clear();
    compositionString.clear();
    MakeDefaultAxes();
}

// Key axes and joystick axes share names such as Horizontal and Fire1, and GetAxis and GetButton
// combine all axes of one name. Types are the raw enum values: 0 key, 1 mouse, 2 joystick, 3
// window. This order fixes the indices the round-trip test checks.
void InputManager::MakeDefaultAxes()
{
    m_Axes.push_back(MakeAxis("Horizontal", 0, "right", "left", "d", "a", 3, 0.001f, 3, true, false, 0));
    m_Axes.push_back(MakeAxis("Vertical", 0, "up", "down", "w", "s", 3, 0.001f, 3, true, false, 0));
    m_Axes.push_back(MakeAxis("Fire1", 0, "left ctrl", "", "mouse 0", "", 1000, 0.001f, 1000, false, false, 0));
    m_Axes.push_back(MakeAxis("Fire2", 0, "left alt", "", "mouse 1", "", 1000, 0.001f, 1000, false, false, 0));
    m_Axes.push_back(MakeAxis("Fire3", 0, "left cmd", "", "mouse 2", "", 1000, 0.001f, 1000, false, false, 0));
    m_Axes.push_back(MakeAxis("Jump", 0, "space", "", "", "", 1000, 0.001f, 1000, false, false, 0));
    m_Axes.push_back(MakeAxis("Mouse X", 1, "", "", "", "", 0, 0, 0.1f, false, false, 0));
    m_Axes.push_back(MakeAxis("Mouse Y", 1, "", "", "", "", 0, 0, 0.1f, false, false, 1));
    m_Axes.push_back(MakeAxis("Mouse ScrollWheel", 1, "", "", "", "", 0, 0, 0.1f, false, false, 2));
    m_Axes.push_back(MakeAxis("Window Shake X", 3, "", "", "", "", 0, 0, 0.1f, false, false, 0));
    m_Axes.push_back(MakeAxis("Window Shake Y", 3, "", "", "", "", 0, 0, 0.1f, false, false, 1));
    m_Axes.push_back(MakeAxis("Horizontal", 2, "", "", "", "", 0, 0.19f, 1, false, false, 0));
    m_Axes.push_back(MakeAxis("Vertical", 2, "", "", "", "", 0, 0.19f, 1, false, true, 1));
    m_Axes.push_back(MakeAxis("Fire1", 0, "joystick button 0", "", "", "", 1000, 0.001f, 1000, false, false, 0));
    m_Axes.push_back(MakeAxis("Fire2", 0, "joystick button 1", "", "", "", 1000, 0.001f, 1000, false, false, 0));
    m_Axes.push_back(MakeAxis("Fire3", 0, "joystick button 2", "", "", "", 1000, 0.001f, 1000, false, false, 0));
    m_Axes.push_back(MakeAxis("Jump", 0, "joystick button 3", "", "", "", 1000, 0.001f, 1000, false, false, 0));
}

void InputManager::ProcessInput()
{
    // Without a time manager the delta is 0, so key axes hold still while device axes still
    // update.
    TimeManager* time = static_cast<TimeManager*>(ManagerAtIndex(ManagerContext::kTimeManager));
    ProcessInput(time != nullptr ? time->GetDeltaTime() : 0.0f);
}

void InputManager::ProcessInput(float deltaTime)
{
    // Row 0 is rebuilt each frame: for each column it takes the largest-magnitude value among rows
    // 1 onward, and a tie keeps the earlier row. Anything written to row 0 directly is therefore
    // overwritten. Example: -0.4 and 0.3 give -0.4.
    if (!m_Joysticks.empty())
    {
        std::vector<float>& merged = m_Joysticks[0];
        std::fill(merged.begin(), merged.end(), 0.0f);
        for (size_t j = 1; j < m_Joysticks.size(); ++j)
            for (size_t i = 0; i < std::min(merged.size(), m_Joysticks[j].size()); ++i)
                if (std::fabs(m_Joysticks[j][i]) > std::fabs(merged[i]))
                    merged[i] = m_Joysticks[j][i];
    }
    // Axes update after the merge, so joystick axes see this frame's merged row.
    for (InputAxis& axis : m_Axes)
        axis.Update(*this, deltaTime);
}

// Clears press and release edges, deltas and typed text, while held keys stay.
void InputManager::EndFrame()
{
    std::fill(m_KeysDown.begin(), m_KeysDown.end(), 0u);
    std::fill(m_KeysUp.begin(), m_KeysUp.end(), 0u);
    mouseDelta = Vector3f(0.0f, 0.0f, 0.0f);
    windowMovementDelta = Vector2f(0.0f, 0.0f);
    inputString.clear();
}

// Zeroes axes and all device state, held keys included, but leaves the text fields, mouse position
// and axis settings.
void InputManager::ResetInput()
{
    for (InputAxis& axis : m_Axes)
    {
        axis.value = 0.0f;
        axis.rawValue = 0.0f;
    }
    std::fill(m_HeldKeys.begin(), m_HeldKeys.end(), 0u);
    std::fill(m_KeysDown.begin(), m_KeysDown.end(), 0u);
    std::fill(m_KeysUp.begin(), m_KeysUp.end(), 0u);
    for (std::vector<float>& row : m_Joysticks)
        std::fill(row.begin(), row.end(), 0.0f);
    mouseDelta = Vector3f(0.0f, 0.0f, 0.0f);
    windowMovementDelta = Vector2f(0.0f, 0.0f);
}

bool InputManager::TestBit(const std::vector<UInt32>& bits, int key)
{
    // Key 0 and codes outside the table always read false. Each key is word key/32, bit key%32;
    // for example, 323 is word 10, bit 3.
    return key > 0 && key < kKeyCount && (bits[size_t(key) >> 5] & (1u << (key & 31))) != 0;
}

void InputManager::SetKeyState(int key, bool down)
{
    // Out-of-range codes are ignored. Code 0 is stored, but TestBit never reports it.
    if (key < 0 || key >= kKeyCount)
        return;
    UInt32 mask = 1u << (key & 31);
    size_t word = size_t(key) >> 5;
    bool held = (m_HeldKeys[word] & mask) != 0;
    // Edges are recorded only on a change against the held bit, so a repeated press sets no new
    // down edge. A press and a release before EndFrame leave both edges set and held cleared.
    if (down && !held)
        m_KeysDown[word] |= mask;
    if (!down && held)
        m_KeysUp[word] |= mask;
    if (down)
        m_HeldKeys[word] |= mask;
    else
        m_HeldKeys[word] &= ~mask;
}

bool InputManager::GetKey(int key) const
{
    // Also true for a key pressed and released within this frame, through its down bit.
    return TestBit(m_HeldKeys, key) || TestBit(m_KeysDown, key);
}

bool InputManager::GetKeyDown(int key) const
{
    return TestBit(m_KeysDown, key);
}

bool InputManager::GetKeyUp(int key) const
{
    return TestBit(m_KeysUp, key);
}

float InputManager::GetAxis(const std::string& name) const
{
    float result = 0.0f;
    // Among all axes of this name the largest magnitude wins and a tie keeps the earlier one; no
    // match gives 0.
    for (const InputAxis& axis : m_Axes)
        if (axis.name == name && std::fabs(axis.value) > std::fabs(result))
            result = axis.value;
    return result;
}

bool InputManager::GetButton(const std::string& name) const
{
    // True if any of the four keys of any same-named axis is held or went down this frame.
    // Negative keys count too, so Horizontal is true while left is held.
    for (const InputAxis& axis : m_Axes)
        if (axis.name == name && (GetKey(axis.positiveButton) || GetKey(axis.negativeButton) ||
                                  GetKey(axis.altPositiveButton) || GetKey(axis.altNegativeButton)))
            return true;
    return false;
}

float InputManager::GetJoystickAxis(unsigned joystick, unsigned axis) const
{
    // Out-of-range reads give 0.
    if (joystick >= m_Joysticks.size() || axis >= m_Joysticks[joystick].size())
        return 0.0f;
    return m_Joysticks[joystick][axis];
}

void InputManager::SetJoystickAxis(unsigned joystick, unsigned axis, float value)
{
    // Out-of-range writes are dropped.
    if (joystick < m_Joysticks.size() && axis < m_Joysticks[joystick].size())
        m_Joysticks[joystick][axis] = value;
}

InputManager* GetInputManagerPtr()
{
    return static_cast<InputManager*>(ManagerAtIndex(ManagerContext::kInputManager));
}

InputManager& GetInputManager()
{
    // Dereferences without a check, so the input manager must be registered.
    return *GetInputManagerPtr();
}
