using System;
using System.Collections;
using System.Collections.Generic;
using System.Reflection;
using System.Runtime.Serialization;
using System.Text;
using System.Threading;
using VezudEngine;

namespace VezudTests
{
    // Downloads from the loopback server whose URLs the tests pass in.
    public static class WWWProbes
    {
        static bool WaitDone(WWW download)
        {
            for (int i = 0; i < 5000 && !download.isDone; i++)
                Thread.Sleep(2);
            return download.isDone;
        }

        // "" when bytes is empty before anything arrives and grows while the download runs.
        public static string BytesGrowBeforeDone(string url)
        {
            WWW download = new WWW(url);
            string problems = "";
            int before = download.bytes.Length;
            if (before != 0)
                problems += "bytes before data: " + before + "; ";
            bool sawPartial = false;
            for (int i = 0; i < 5000 && !download.isDone; i++)
            {
                int length = download.bytes.Length;
                if (length > 0 && !download.isDone)
                    sawPartial = true;
                Thread.Sleep(2);
            }
            if (!sawPartial)
                problems += "no partial bytes; ";
            if (!download.isDone || download.error != null)
                problems += "not done cleanly: " + download.error + "; ";
            if (download.bytes.Length != 1000)
                problems += "length " + download.bytes.Length + "; ";
            download.Dispose();
            return problems;
        }

        // InitWWW as the engine sees it, with any header array: the echoed body or the error.
        public static string PostRaw(string url, string body, string[] headerElements)
        {
            WWW download = (WWW)FormatterServices.GetUninitializedObject(typeof(WWW));
            MethodInfo init = typeof(WWW).GetMethod("InitWWW", BindingFlags.NonPublic | BindingFlags.Instance);
            init.Invoke(download, new object[] { url, body != null ? Encoding.UTF8.GetBytes(body) : null, headerElements });
            return Result(download);
        }

        // Fields a = 1 and b = "x y&z".
        public static string PostForm(string url)
        {
            WWWPostForm form = new WWWPostForm();
            form.AddField("a", "1");
            form.AddField("b", "x y&z");
            return Result(new WWW(url, form));
        }

        static string Result(WWW download)
        {
            if (!WaitDone(download))
                return "not done";
            string result = download.error != null ? "error: " + download.error : download.text;
            download.Dispose();
            return result;
        }

        public static string Error(string url)
        {
            WWW download = new WWW(url);
            if (!WaitDone(download))
                return "not done";
            string error = download.error;
            download.Dispose();
            return error ?? "";
        }

        public static string EveryAccessorRaisesOnceDisposed(string url)
        {
            WWW download = new WWW(url);
            download.Dispose();
            download.Dispose();
            string problems = "";
            problems += Disposed(() => { bool done = download.isDone; });
            problems += Disposed(() => { string error = download.error; });
            problems += Disposed(() => { byte[] bytes = download.bytes; });
            problems += Disposed(() => { Texture texture = download.texture; });
            problems += Disposed(() => download.LoadImageIntoTexture(null));
            problems += Disposed(() => { AssetBundle bundle = download.assetBundle; });
            problems += Disposed(() => download.threadPriority = VezudEngine.ThreadPriority.Low);
            problems += Disposed(() => { string text = download.text; });
            problems += Disposed(() => { Dictionary<string, string> headers = download.responseHeaders; });
            return problems;
        }

        static string Disposed(Action call)
        {
            try
            {
                call();
            }
            catch (NullReferenceException exception)
            {
                return exception.Message == "WWW class has already been disposed." ? "" : exception.Message + "; ";
            }
            catch (Exception other)
            {
                return "unexpected " + other.GetType().Name + "; ";
            }
            return "nothing raised; ";
        }

        public static Texture TextureOf(string url, bool early)
        {
            WWW download = new WWW(url);
            if (!early && !WaitDone(download))
                return null;
            Texture texture = download.texture;
            download.Dispose();
            return texture;
        }

        public static string LoadInto(string url, Texture target)
        {
            WWW download = new WWW(url);
            if (!WaitDone(download))
                return "not done";
            download.LoadImageIntoTexture(target);
            download.Dispose();
            return "";
        }

        public static string LoadIntoNull(string url)
        {
            WWW download = new WWW(url);
            if (!WaitDone(download))
                return "not done";
            string result = ProbeChecks.Raises<NullReferenceException>(() => download.LoadImageIntoTexture(null));
            download.Dispose();
            return result;
        }

        static string Text(byte[] bytes)
        {
            return Encoding.ASCII.GetString(bytes);
        }

        // Undoes the form's escaping: "+" is a space, "%" and two digits a byte.
        static byte[] Unescape(byte[] escaped)
        {
            List<byte> bytes = new List<byte>();
            for (int i = 0; i < escaped.Length; i++)
            {
                if (escaped[i] == (byte)'+')
                    bytes.Add(32);
                else if (escaped[i] == (byte)'%')
                {
                    bytes.Add(Convert.ToByte(Encoding.ASCII.GetString(escaped, i + 1, 2), 16));
                    i += 2;
                }
                else
                    bytes.Add(escaped[i]);
            }
            return bytes.ToArray();
        }

        public static string FormCases()
        {
            string problems = "";
            WWWPostForm form = new WWWPostForm();
            form.AddField("a", "1");
            form.AddField("b", "x y&z");
            if (Text(form.data) != "a=1&b=x+y%26z")
                problems += "body " + Text(form.data) + "; ";
            Hashtable headers = form.headers;
            if (headers.Count != 1 || (string)headers["Content-Type"] != "application/x-www-form-urlencoded")
                problems += "headers; ";
            byte[] empty = new WWWPostForm().data;
            if (empty == null || empty.Length != 0)
                problems += "empty form body; ";
            string escaped = Text(WWWEscaping.UrlEscape(new byte[] { 0x7F, 0xC3, 0xA9, 0x1F }));
            if (escaped != "%7F%C3%A9%1F")
                problems += "escaped " + escaped + "; ";
            // Each printable value comes back whole, and "=" and "&" never stay bare in it.
            for (int c = 32; c < 127; c++)
            {
                WWWPostForm one = new WWWPostForm();
                string value = "<" + (char)c + ">";
                one.AddField("k", value);
                string body = Text(one.data);
                string encoded = body.Substring(2);
                if (!body.StartsWith("k=") || encoded.IndexOf('=') >= 0 || encoded.IndexOf('&') >= 0 ||
                    Encoding.ASCII.GetString(Unescape(Encoding.ASCII.GetBytes(encoded))) != value)
                    problems += "value " + c + " as " + body + "; ";
            }
            string[] flat = WWW.FlattenHeaders(headers);
            if (flat.Length != 2 || flat[0] != "Content-Type" || WWW.FlattenHeaders(null) != null)
                problems += "flattened; ";
            return problems;
        }

        public static string ParseResponseHeadersCases()
        {
            string problems = "";
            Dictionary<string, string> parsed =
                WWW.ParseResponseHeaders("HTTP/1.1 200 OK\r\ncontent-type: text/html; charset=x\nHTTP/1.1 404\r\n" +
                                         "X-Two:  spaced \r\nno separator\r\nx-two: last\nEmpty: ");
            string status;
            if (!parsed.TryGetValue("STATUS", out status) || status != "HTTP/1.1 200 OK")
                problems += "status; ";
            string value;
            if (!parsed.TryGetValue("CONTENT-TYPE", out value) || value != "text/html; charset=x")
                problems += "content type; ";
            if (!parsed.TryGetValue("X-TWO", out value) || value != "last")
                problems += "repeated name keeps the last; ";
            if (!parsed.TryGetValue("EMPTY", out value) || value != "")
                problems += "empty value; ";
            if (parsed.Count != 4)
                problems += "count " + parsed.Count + "; ";
            // Only the first line is a status line.
            if (WWW.ParseResponseHeaders("A: b\r\nHTTP/1.1 200 OK").ContainsKey("STATUS"))
                problems += "late status line; ";
            if (WWW.ParseResponseHeaders("") == WWW.ParseResponseHeaders(""))
                problems += "shared dictionary; ";
            problems += ProbeChecks.Raises<ArgumentException>(() => WWW.ParseResponseHeaders(null));
            return problems;
        }

        // The boundaries of two forms made one after the other.
        public static string TwoFormBoundaries()
        {
            FieldInfo boundary = typeof(WWWPostForm).GetField("m_Boundary", BindingFlags.NonPublic | BindingFlags.Instance);
            string first = Text((byte[])boundary.GetValue(new WWWPostForm()));
            string second = Text((byte[])boundary.GetValue(new WWWPostForm()));
            return first + " " + second;
        }
    }

    // Waits for the download the test sets, twice over: the second wait is on one already done.
    public class DownloadWaiter : MonoBehaviour
    {
        public static WWW s_Download;

        IEnumerator Start()
        {
            CoroutineLog.Add("start");
            yield return s_Download;
            CoroutineLog.Add("downloaded");
            yield return s_Download;
            CoroutineLog.Add("again");
        }
    }
}
