#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTraits.h"
#include "Runtime/Serialize/TransferFunctions/SerializeUtility.h"

// How a texture is sampled.
struct GLTextureSettings
{
    DECLARE_SERIALIZE_TYPE_NO_PPTR(GLTextureSettings)

    int m_FilterMode = kTexFilterBilinear;
    int m_Aniso = 1;
    float m_MipBias = 0.0F;
    int m_WrapMode = kTexWrapRepeat;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_FilterMode);
        TRANSFER(m_Aniso);
        TRANSFER(m_MipBias);
        TRANSFER(m_WrapMode);
    }

    void Reset() { *this = GLTextureSettings(); }
    // Filter mode into 0..2, wrap mode into 0..1.
    void CheckConsistency();
    // The anisotropy the device gets: 1 without anisotropy or for point filtering, else the request within the
    // global limits.
    int EffectiveAnisotropy() const;
    // Sends the sampling parameters to the device (nothing without one); the mip bias is not sent.
    void Apply(int textureID, int dimension, bool hasMipChain, int colorSpace) const;

    // The global anisotropy limits; values outside 1..16 are reported but kept.
    static void SetAnisoLimits(int minimum, int maximum);
    static void GetAnisoLimits(int& minimum, int& maximum);
};
