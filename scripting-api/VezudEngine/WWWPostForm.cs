using System.Collections;
using System.Collections.Generic;
using System.IO;
using System.Text;

namespace VezudEngine
{
    // Named text fields posted URL-encoded ("a=1&b=x+y%26z").
    public sealed class WWWPostForm
    {
        private List<byte[]> m_PartData = new List<byte[]>();
        private List<string> m_FieldNames = new List<string>();
        private byte[] m_Boundary;

        public WWWPostForm()
        {
            // 40 characters of 0-9, A-Z and a-z; every form draws them from the shared generator.
            m_Boundary = new byte[40];
            for (int i = 0; i < 40; i++)
            {
                int c = Random.Range(48, 110);
                if (c > 57)
                    c += 7;
                if (c > 90)
                    c += 6;
                m_Boundary[i] = (byte)c;
            }
        }

        public void AddField(string fieldName, string value)
        {
            AddField(fieldName, value, Encoding.UTF8);
        }

        public void AddField(string fieldName, string value, Encoding e)
        {
            m_FieldNames.Add(fieldName);
            m_PartData.Add(e.GetBytes(value));
        }

        public Hashtable headers
        {
            get
            {
                Hashtable table = new Hashtable();
                table["Content-Type"] = "application/x-www-form-urlencoded";
                return table;
            }
        }

        public byte[] data
        {
            get
            {
                MemoryStream body = new MemoryStream(1024);
                for (int i = 0; i < m_FieldNames.Count; i++)
                {
                    byte[] name = WWWEscaping.UrlEscape(Encoding.UTF8.GetBytes(m_FieldNames[i]));
                    byte[] value = WWWEscaping.UrlEscape(m_PartData[i]);
                    if (i > 0)
                        body.WriteByte((byte)'&');
                    body.Write(name, 0, name.Length);
                    body.WriteByte((byte)'=');
                    body.Write(value, 0, value.Length);
                }
                return body.ToArray();
            }
        }
    }
}
