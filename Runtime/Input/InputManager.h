/*
 * Declares the input axis and the input manager. The axis turns keys, the mouse, a joystick or
 * window movement into a shaped value each frame. The manager owns the axes along with the key
 * bitsets, the joystick table and the deltas they read. The manager passes itself to
 * InputAxis::Update, so axes reach device state only through its queries and fields.
 */
#pragma once

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/TransferFunctions/SerializeUtility.h"
#include "Runtime/Utilities/KeyCodes.h"

class InputManager;

// One named input axis fed by keys, the mouse, a joystick or window movement.
class InputAxis
{
public:
    DECLARE_SERIALIZE_TYPE_NO_PPTR(InputAxis)
    enum
    {
        kKeyOrButton = 0,
        kMouseMovement = 1,
        kJoystickAxis = 2,
        kWindowMovement = 3
    };

    virtual ~InputAxis() = default;
    // Sets value and rawValue from the manager's current state; deltaTime scales only key-driven
    // ramping.
    virtual void Update(const InputManager& input, float deltaTime);

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    std::string name;
    std::string descriptiveName;
    std::string descriptiveNegativeName;
    int positiveButton = 0;
    int negativeButton = 0;
    int altPositiveButton = 0;
    int altNegativeButton = 0;
    // The joystick row to read. Row 0 is the merge of rows 1 onward.
    int joyNum = 0;
    int type = 0;
    // Stored with invert already applied.
    float value = 0.0f;
    // -1, 0 or 1 for keys, and the unscaled device value otherwise.
    float rawValue = 0.0f;
    // Selects the mouse component, window component or joystick column.
    int axis = 0;
    // Per-second pull toward 0 for key axes.
    float gravity = 0.0f;
    // Used only as the joystick dead zone.
    float dead = 0.001f;
    float sensitivity = 0.1f;
    bool snap = false;
    bool invert = false;
};

// The named axes and the state of every key, the mouse and the joysticks. Main thread only.
class InputManager : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(InputManager, GlobalGameManager, 13, false)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum
    {
        kKeyCount = kKeyCodeCount,
        kJoystickRows = 12,
        kJoystickAxes = 20,
        kMouseButton0 = 323
    };

    InputManager(MemoryLabel label, ObjectCreationMode mode);

    // Consistency checking clears all live input state.
    void CheckConsistency() override { ResetInput(); }
    void ResetToDefaults() override;
    void MakeDefaultAxes();

    // Once per frame before the scripts: the joystick merge, then every axis, with the time manager's delta.
    void ProcessInput();
    void ProcessInput(float deltaTime);
    // Call after the frame's queries, or edges and deltas are lost before scripts see them.
    void EndFrame();
    void ResetInput();

    void SetKeyState(int key, bool down);
    bool GetKey(int key) const;
    bool GetKeyDown(int key) const;
    bool GetKeyUp(int key) const;
    // Unknown names answer 0 and false, silently.
    float GetAxis(const std::string& name) const;
    bool GetButton(const std::string& name) const;
    float GetJoystickAxis(unsigned joystick, unsigned axis) const;
    void SetJoystickAxis(unsigned joystick, unsigned axis, float value);

    Vector3f mouseDelta{0.0f, 0.0f, 0.0f};
    Vector2f mousePosition{0.0f, 0.0f};
    Vector2f windowMovementDelta{0.0f, 0.0f};
    std::string inputString;
    std::string compositionString;
    Vector2f compositionCursorPosition{0.0f, 0.0f};
    bool textFieldInput = false;
    bool quitRequested = false;

    // Names repeat across axes of different types.
    std::vector<InputAxis> m_Axes;

private:
    static bool TestBit(const std::vector<UInt32>& bits, int key);
    // Bitsets over key codes; see TestBit for the layout.
    std::vector<UInt32> m_HeldKeys;
    std::vector<UInt32> m_KeysDown;
    std::vector<UInt32> m_KeysUp;
    std::vector<std::vector<float>> m_Joysticks;
};

InputManager& GetInputManager();
InputManager* GetInputManagerPtr();
