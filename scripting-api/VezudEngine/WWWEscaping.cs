using System.IO;
using System.Text;

namespace VezudEngine
{
    // Byte-level URL escaping of form fields: a space becomes "+", control bytes, bytes above 0x7E and the
    // forbidden ones "%" and two hexadecimal digits.
    public static class WWWEscaping
    {
        private static byte[] s_HexDigits = Encoding.ASCII.GetBytes("0123456789ABCDEF");
        private static byte s_UrlEscapeChar = (byte)'%';
        private static byte s_UrlSpace = (byte)'+';
        private static byte[] s_UrlForbidden = Encoding.ASCII.GetBytes("@&;:<>=?\"'/\\!#%+$,{}|^[]`");

        public static byte[] UrlEscape(byte[] input)
        {
            return EscapeBytes(input, s_UrlEscapeChar, s_UrlSpace, s_UrlForbidden);
        }

        public static byte[] EscapeBytes(byte[] input, byte escapeChar, byte space, byte[] forbidden)
        {
            MemoryStream output = new MemoryStream(input.Length * 2);
            for (int i = 0; i < input.Length; i++)
            {
                byte b = input[i];
                if (b == 32)
                {
                    output.WriteByte(space);
                }
                else if (b < 32 || b > 126 || ContainsByte(forbidden, b))
                {
                    output.WriteByte(escapeChar);
                    output.Write(ByteToHexDigits(b, s_HexDigits), 0, 2);
                }
                else
                {
                    output.WriteByte(b);
                }
            }
            return output.ToArray();
        }

        public static byte[] ByteToHexDigits(byte b, byte[] hexDigits)
        {
            return new byte[] { hexDigits[b >> 4], hexDigits[b & 15] };
        }

        public static bool ContainsByte(byte[] table, byte b)
        {
            for (int i = 0; i < table.Length; i++)
                if (table[i] == b)
                    return true;
            return false;
        }
    }
}
