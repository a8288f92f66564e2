#pragma once

// What the transfer visitors ask of a value type: its type-tree name, whether animation can drive it,
// and that it holds no object references. The type also writes a Transfer member template.
#define VEZUD_MATH_SERIALIZE_TYPE(TypeName, AnimationChannel)                                                          \
    static const char* GetTypeString()                                                                                 \
    {                                                                                                                  \
        return TypeName;                                                                                               \
    }                                                                                                                  \
    static constexpr bool IsAnimationChannel()                                                                         \
    {                                                                                                                  \
        return AnimationChannel;                                                                                       \
    }                                                                                                                  \
    static constexpr bool MightContainPPtr()                                                                           \
    {                                                                                                                  \
        return false;                                                                                                  \
    }
