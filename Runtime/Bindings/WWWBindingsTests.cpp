// Downloads as scripts see them, against the loopback server.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstring>

#include "Runtime/Graphics/LoadImageIntoTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/EngineRandom.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptingBindingFrame.h"
#include "Testing/ImageFixtures.h"
#include "Testing/LogCapture.h"
#include "Testing/LoopbackHttpServer.h"
#include "Testing/MonoTestHost/MonoTestHost.h"

namespace
{
MonoString* String(const std::string& text)
{
    return mono_string_new(mono_domain_get(), text.c_str());
}

MonoArray* Strings(const std::vector<std::string>& texts)
{
    MonoArray* array = mono_array_new(mono_domain_get(), mono_get_string_class(), texts.size());
    for (size_t i = 0; i < texts.size(); ++i)
        mono_array_setref(array, i, String(texts[i]));
    return array;
}

// The probes return an empty string when everything they check holds, otherwise text describing
// what failed.
std::string Probe(const char* method, void** arguments = nullptr)
{
    return MonoTestHost::CallTestMethodForString("WWWProbes", method, arguments);
}

// Binding to port 0 on loopback lets the system pick a free port; closing it leaves that port with
// no listener, so a request there is refused.
int ClosedPort()
{
    int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    close(probe);
    return ntohs(address.sin_port);
}

size_t HeaderCount(const LoopbackHttpServer::Request& request, const std::string& name)
{
    return request.headers.count(name);
}

TEST(WWWBindings, BytesErrorsAndDisposal)
{
    LoopbackHttpServer server;
    void* drip[] = {String(server.Url("/drip/1000"))};
    // The drip path sends its bytes over time, so the probe can see the bytes grow before the
    // download is done.
    EXPECT_EQ("", Probe("BytesGrowBeforeDone", drip));
    void* refused[] = {String("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/")};
    EXPECT_NE("", Probe("Error", refused));
    void* sized[] = {String(server.Url("/sized/10"))};
    EXPECT_EQ("", Probe("EveryAccessorRaisesOnceDisposed", sized));
}

TEST(WWWBindings, HeadersArePairsAndOnlyPostsSendThem)
{
    LoopbackHttpServer server;
    {
        // Three elements: one header, the odd one ignored.
        void* arguments[] = {String(server.Url("/echo")), String("hello"), Strings({"X-Pair", "2", "X-Odd"})};
        EXPECT_EQ("hello", Probe("PostRaw", arguments));
    }
    {
        LogCapture log;
        // A header value containing a line break makes the download report an error instead of an
        // echoed body.
        void* arguments[] = {String(server.Url("/echo")), String("hello"), Strings({"X-Bad", "a\r\nInjected: 1"})};
        EXPECT_NE(std::string::npos, Probe("PostRaw", arguments).find("error: "));
    }
    {
        // Null post data gives a GET, and the probe reads back the three bytes the sized path
        // serves.
        void* arguments[] = {String(server.Url("/sized/3")), nullptr, Strings({"X-Get", "1"})};
        EXPECT_EQ("sss", Probe("PostRaw", arguments));
    }
    {
        void* arguments[] = {String(server.Url("/echo"))};
        EXPECT_EQ("a=1&b=x+y%26z", Probe("PostForm", arguments));
    }
    std::vector<LoopbackHttpServer::Request> requests = server.Requests();
    // Only three requests arrived: the one with the line-break header never reached the server.
    ASSERT_EQ(3u, requests.size());
    EXPECT_EQ("2", requests[0].headers.find("X-Pair")->second);
    EXPECT_EQ(0u, HeaderCount(requests[0], "X-Odd"));
    // With no post data the request is a GET, and the header given to it is not sent.
    EXPECT_EQ("GET", requests[1].method);
    EXPECT_EQ(0u, HeaderCount(requests[1], "X-Get"));
    // Space is form-encoded as + and & as %26.
    EXPECT_EQ("a=1&b=x+y%26z", requests[2].body);
    ASSERT_EQ(1u, HeaderCount(requests[2], "Content-Type"));
    EXPECT_EQ("application/x-www-form-urlencoded", requests[2].headers.find("Content-Type")->second);
}

TEST(WWWBindings, TexturesFromTheDownloadedImage)
{
    LoopbackHttpServer server;
    PNGFixture fixture;
    fixture.width = 5;
    fixture.height = 4;
    const std::vector<UInt8> png = MakePNG(fixture);
    server.SetFile("image.png", std::string(png.begin(), png.end()));
    Texture2D* expected = ProduceObject<Texture2D>();
    expected->ResetToDefaults();
    // The reference texture decodes the same bytes directly, for a pixel-by-pixel comparison.
    ASSERT_TRUE(LoadImageIntoTexture(*expected, png.data(), png.size(), 0, false));
    auto samePixels = [expected](Texture2D* texture)
    {
        return texture != nullptr && texture->GetImageWidth() == 5 && texture->GetImageHeight() == 4 &&
               texture->GetRawImageDataSize() == expected->GetRawImageDataSize() &&
               std::memcmp(texture->GetRawImageData(), expected->GetRawImageData(), expected->GetRawImageDataSize()) ==
                   0;
    };
    {
        // Before any data: the error image.
        LogCapture log;
        // The error image comes with logged errors, which this capture accepts.
        log.AllowUncheckedErrors();
        MonoBoolean early = 1;
        // A long drip with early set asks for the texture before any data has arrived.
        void* arguments[] = {String(server.Url("/drip/100000")), &early};
        Texture2D* texture =
            ScriptingObjectToNative<Texture2D>(MonoTestHost::CallTestMethod("WWWProbes", "TextureOf", arguments));
        ASSERT_NE(nullptr, texture);
        // The error image is 8 by 8, not the 5 by 4 fixture.
        EXPECT_EQ(8, texture->GetImageWidth());
        EXPECT_EQ(8, texture->GetImageHeight());
        Object::DestroyLocked(texture);
    }
    // With the flag cleared the probe takes the texture of the complete file.
    MonoBoolean late = 0;
    void* arguments[] = {String(server.Url("/file/image.png")), &late};
    Texture2D* texture =
        ScriptingObjectToNative<Texture2D>(MonoTestHost::CallTestMethod("WWWProbes", "TextureOf", arguments));
    EXPECT_TRUE(samePixels(texture));
    Texture2D* target = ProduceObject<Texture2D>();
    target->ResetToDefaults();
    void* into[] = {String(server.Url("/file/image.png")), GetOrCreateScriptingWrapper(target)};
    EXPECT_EQ("", Probe("LoadInto", into));
    EXPECT_TRUE(samePixels(target));
    // The probe's null texture must not fail.
    void* intoNull[] = {String(server.Url("/file/image.png"))};
    EXPECT_EQ("", Probe("LoadIntoNull", intoNull));
    for (Texture2D* made : {expected, texture, target})
        if (made != nullptr)
            Object::DestroyLocked(made);
}

TEST(WWWBindings, FormsAndResponseHeaders)
{
    EXPECT_EQ("", Probe("FormCases"));
    EXPECT_EQ("", Probe("ParseResponseHeadersCases"));
    // Each form draws its 40 boundary characters from the script generator.
    GetScriptingRandomGenerator().Seed(321);
    const std::string boundaries = Probe("TwoFormBoundaries");
    Xorshift128Random twin(321);
    // Two forms of 40 draws each make 80; the twin's next value matching the generator's shows
    // exactly 80 were taken.
    for (int i = 0; i < 80; ++i)
        twin.NextUInt32();
    EXPECT_EQ(twin.NextUInt32(), GetScriptingRandomGenerator().NextUInt32());
    // 81 characters are two 40-character boundaries and one character between them.
    ASSERT_EQ(81u, boundaries.size());
    EXPECT_NE(boundaries.substr(0, 40), boundaries.substr(41));
    for (char c : boundaries.substr(0, 40))
        EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << boundaries;
}
} // namespace
