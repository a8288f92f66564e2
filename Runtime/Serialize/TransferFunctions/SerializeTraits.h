#pragma once

#include <cstddef>
#include <string>
#include <type_traits>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/TransferFunctions/SerializationMetaFlags.h"
#include "Runtime/Utilities/GUID.h"
#include "Runtime/Utilities/Types.h"

// How each visitor sees a field type: its type-tree name, whether it can hold object references,
// and how it is transferred. Composite types (structs and value types) declare themselves with one
// of the macros below and write a member template:
//     template <class TransferFunction> void Transfer(TransferFunction& transfer) { TRANSFER(x); ... }

// The type name and traits of a composite; the three forms below are what classes write.
// clang-format off
#define DECLARE_SERIALIZE_TRAITS(TypeName, animationChannel, mightContainPPtr)                  \
    static const char* GetTypeString() { return #TypeName; }                                   \
    static constexpr bool IsAnimationChannel() { return animationChannel; }                    \
    static constexpr bool MightContainPPtr() { return mightContainPPtr; }
// clang-format on

// Composite that may hold object references.
#define DECLARE_SERIALIZE_TYPE(TypeName) DECLARE_SERIALIZE_TRAITS(TypeName, false, true)

// Composite that holds no object references (the remap visitor skips it).
#define DECLARE_SERIALIZE_TYPE_NO_PPTR(TypeName) DECLARE_SERIALIZE_TRAITS(TypeName, false, false)

// Float value types that animation can drive (vectors, quaternions, the float colour): their node
// carries kAnimationChannelFlag.
#define DECLARE_SERIALIZE_ANIMATION_CHANNEL(TypeName) DECLARE_SERIALIZE_TRAITS(TypeName, true, false)

enum SerializeKind
{
    kSerializeComposite,
    kSerializeBasic,
    kSerializeArray,
    kSerializeString,
    kSerializePPtr,
};

// Composites: the type's own declarations and Transfer member.
template <class T> struct SerializeTraits
{
    static constexpr SerializeKind kKind = kSerializeComposite;
    static const char* GetTypeString() { return T::GetTypeString(); }
    static constexpr bool IsAnimationChannel() { return T::IsAnimationChannel(); }
    static constexpr bool MightContainPPtr() { return T::MightContainPPtr(); }
    template <class TransferFunction> static void Transfer(T& data, TransferFunction& transfer)
    {
        data.Transfer(transfer);
    }
};

#define VEZUD_BASIC_SERIALIZE_TRAITS(Type, Name)                                                                       \
    template <> struct SerializeTraits<Type>                                                                           \
    {                                                                                                                  \
        static constexpr SerializeKind kKind = kSerializeBasic;                                                        \
        static const char* GetTypeString() { return Name; }                                                            \
        static constexpr bool IsAnimationChannel() { return false; }                                                   \
        static constexpr bool MightContainPPtr() { return false; }                                                     \
        template <class TransferFunction> static void Transfer(Type& data, TransferFunction& transfer)                 \
        {                                                                                                              \
            transfer.TransferBasicData(data);                                                                          \
        }                                                                                                              \
    };

// SInt32 and int are one C++ type and share the name "int"; the "SInt32" nodes of array sizes and
// references are named explicitly by the visitors.
VEZUD_BASIC_SERIALIZE_TRAITS(float, "float")
VEZUD_BASIC_SERIALIZE_TRAITS(double, "double")
VEZUD_BASIC_SERIALIZE_TRAITS(int, "int")
VEZUD_BASIC_SERIALIZE_TRAITS(unsigned int, "UInt32")
VEZUD_BASIC_SERIALIZE_TRAITS(SInt16, "SInt16")
VEZUD_BASIC_SERIALIZE_TRAITS(UInt16, "UInt16")
VEZUD_BASIC_SERIALIZE_TRAITS(SInt8, "SInt8")
VEZUD_BASIC_SERIALIZE_TRAITS(UInt8, "UInt8")
VEZUD_BASIC_SERIALIZE_TRAITS(char, "char")
VEZUD_BASIC_SERIALIZE_TRAITS(bool, "bool")
VEZUD_BASIC_SERIALIZE_TRAITS(SInt64, "SInt64")
VEZUD_BASIC_SERIALIZE_TRAITS(UInt64, "UInt64")
#undef VEZUD_BASIC_SERIALIZE_TRAITS

template <class T, class Allocator> struct SerializeTraits<std::vector<T, Allocator>>
{
    static constexpr SerializeKind kKind = kSerializeArray;
    static const char* GetTypeString() { return "vector"; }
    static constexpr bool IsAnimationChannel() { return false; }
    static constexpr bool MightContainPPtr() { return SerializeTraits<T>::MightContainPPtr(); }
    template <class TransferFunction> static void Transfer(std::vector<T, Allocator>& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data, kNoTransferFlags);
        // Byte runs leave the stream aligned, as strings do.
        if (sizeof(T) == 1 && SerializeTraits<T>::kKind == kSerializeBasic)
            transfer.Align();
    }
};

template <class Traits, class Allocator> struct SerializeTraits<std::basic_string<char, Traits, Allocator>>
{
    static constexpr SerializeKind kKind = kSerializeString;
    static const char* GetTypeString() { return "string"; }
    static constexpr bool IsAnimationChannel() { return false; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction>
    static void Transfer(std::basic_string<char, Traits, Allocator>& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data, kHideInEditorMask);
        transfer.Align();
    }
};

template <class T> struct SerializeTraits<PPtr<T>>
{
    static constexpr SerializeKind kKind = kSerializePPtr;
    // "PPtr<ClassName>", built once per referenced class.
    static const char* GetTypeString()
    {
        static const std::string name = std::string("PPtr<") + T::GetClassStringStatic() + ">";
        return name.c_str();
    }
    static constexpr bool IsAnimationChannel() { return false; }
    static constexpr bool MightContainPPtr() { return true; }
    template <class TransferFunction> static void Transfer(PPtr<T>& data, TransferFunction& transfer)
    {
        transfer.TransferPPtr(data);
    }
};

template <> struct SerializeTraits<GUID>
{
    static constexpr SerializeKind kKind = kSerializeComposite;
    static const char* GetTypeString() { return "GUID"; }
    static constexpr bool IsAnimationChannel() { return false; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> static void Transfer(GUID& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.data[0], "data[0]");
        transfer.Transfer(data.data[1], "data[1]");
        transfer.Transfer(data.data[2], "data[2]");
        transfer.Transfer(data.data[3], "data[3]");
    }
};
