using System;
using System.Collections;

namespace VezudEngine
{
    // The editing state of one text field: its text, the cursor and selection, scrolling, word and paragraph moves,
    // selection by mouse, the clipboard, an undo backup and the key bindings of the editing operations.
    // Indices count UTF-16 code units of the content's text.
    public class TextEditor
    {
        // The on-screen keyboard the field opened, null while none is open for it.
        public TouchScreenKeyboard keyboardOnScreen;
        public GUIContent content = new GUIContent();
        public GUIStyle style = GUIStyle.none;
        private string oldText;
        public int pos;
        public int selectPos;
        public int controlID;
        public Rect position;
        public bool multiline;
#pragma warning disable 414
        // Cleared by every cursor change; nothing reads it.
        private bool m_HasHorizontalCursorPos;
#pragma warning restore 414
        public bool isPasswordField;
        public Vector2 scrollOffset = Vector2.zero;
        public Vector2 graphicalCursorPos;
        public Vector2 graphicalSelectCursorPos;
        private bool m_MouseDragSelectsWholeWords;
        private int m_DblClickInitPos;
        private DblClickSnapping m_DblClickSnap;
        private bool m_bJustSelected;
        private int m_iAltCursorPos = -1;
        private int oldPos;
        private int oldSelectPos;

        private static Hashtable s_Keyactions;

        public enum DblClickSnapping : byte
        {
            WORDS = 0,
            PARAGRAPHS = 1,
        }

        private enum CharacterType
        {
            LetterLike = 0,
            Symbol = 1,
            WhiteSpace = 3,
        }

        private enum TextEditOp
        {
            MoveLeft = 0,
            MoveRight = 1,
            MoveUp = 2,
            MoveDown = 3,
            MoveLineStart = 4,
            MoveLineEnd = 5,
            MoveTextStart = 6,
            MoveTextEnd = 7,
            MoveGraphicalLineStart = 10,
            MoveGraphicalLineEnd = 11,
            MoveWordLeft = 12,
            MoveWordRight = 13,
            MoveParagraphForward = 14,
            MoveParagraphBackward = 15,
            MoveToStartOfNextWord = 16,
            MoveToEndOfPreviousWord = 17,
            SelectLeft = 18,
            SelectRight = 19,
            SelectUp = 20,
            SelectDown = 21,
            SelectTextStart = 22,
            SelectTextEnd = 23,
            ExpandSelectGraphicalLineStart = 26,
            ExpandSelectGraphicalLineEnd = 27,
            SelectGraphicalLineStart = 28,
            SelectGraphicalLineEnd = 29,
            SelectWordLeft = 30,
            SelectWordRight = 31,
            SelectToEndOfPreviousWord = 32,
            SelectToStartOfNextWord = 33,
            SelectParagraphBackward = 34,
            SelectParagraphForward = 35,
            Delete = 36,
            Backspace = 37,
            DeleteWordBack = 38,
            DeleteWordForward = 39,
            Cut = 40,
            Copy = 41,
            Paste = 42,
            SelectAll = 43,
            SelectNone = 44,
        }

        private string text { get { return content.text; } set { content.text = value; } }

        // ---- focus and state ----

        public void OnFocus()
        {
            if (multiline)
                pos = selectPos = 0;
            else
                SelectAll();
        }

        public void OnLostFocus()
        {
            scrollOffset = Vector2.zero;
        }

        private void ClearCursorPos()
        {
            m_HasHorizontalCursorPos = false;
            m_iAltCursorPos = -1;
        }

        private void Collapse(int p)
        {
            pos = selectPos = p;
        }

        public void ClampPos()
        {
            int length = text.Length;
            pos = Mathf.Clamp(pos, 0, length);
            selectPos = Mathf.Clamp(selectPos, 0, length);
            if (m_iAltCursorPos > length)
                m_iAltCursorPos = length;
        }

        public void SaveBackup()
        {
            oldText = text;
            oldPos = pos;
            oldSelectPos = selectPos;
        }

        public void Undo()
        {
            text = oldText;
            pos = oldPos;
            selectPos = oldSelectPos;
        }

        public bool hasSelection { get { return pos != selectPos; } }

        public string SelectedText
        {
            get
            {
                int length = text.Length;
                if (pos > length)
                    pos = length;
                if (selectPos > length)
                    selectPos = length;
                if (pos == selectPos)
                    return "";
                return pos < selectPos ? text.Substring(pos, selectPos - pos) : text.Substring(selectPos, pos - selectPos);
            }
        }

        public bool CanPaste()
        {
            return GUIUtility.systemCopyBuffer.Length != 0;
        }

        public void MouseDragSelectsWholeWords(bool on)
        {
            m_MouseDragSelectsWholeWords = on;
            m_DblClickInitPos = pos;
        }

        public void DblClickSnap(DblClickSnapping snapping)
        {
            m_DblClickSnap = snapping;
        }

        // ---- editing ----

        public bool DeleteSelection()
        {
            int length = text.Length;
            if (pos > length)
                pos = length;
            if (selectPos > length)
                selectPos = length;
            if (pos == selectPos)
                return false;
            int min = Math.Min(pos, selectPos), max = Math.Max(pos, selectPos);
            text = text.Substring(0, min) + text.Substring(max, length - max);
            Collapse(min);
            ClearCursorPos();
            return true;
        }

        public void ReplaceSelection(string replace)
        {
            DeleteSelection();
            text = text.Insert(pos, replace);
            Collapse(pos + replace.Length);
            ClearCursorPos();
        }

        public void Insert(char c)
        {
            ReplaceSelection(c.ToString());
        }

        public bool Delete()
        {
            if (hasSelection)
            {
                DeleteSelection();
                return true;
            }
            if (pos >= text.Length)
                return false;
            text = text.Remove(pos, 1);
            return true;
        }

        public bool Backspace()
        {
            if (hasSelection)
            {
                DeleteSelection();
                return true;
            }
            if (pos <= 0)
                return false;
            text = text.Remove(pos - 1, 1);
            Collapse(pos - 1);
            ClearCursorPos();
            return true;
        }

        public bool DeleteWordBack()
        {
            if (hasSelection)
            {
                DeleteSelection();
                return true;
            }
            int p = FindEndOfPreviousWord(pos);
            if (p == pos)
                return false;
            text = text.Remove(p, pos - p);
            Collapse(p);
            return true;
        }

        public bool DeleteWordForward()
        {
            if (hasSelection)
            {
                DeleteSelection();
                return true;
            }
            int p = FindStartOfNextWord(pos);
            if (pos >= text.Length)
                return false;
            text = text.Remove(pos, p - pos);
            return true;
        }

        public bool Cut()
        {
            if (isPasswordField)
                return false;
            Copy();
            return DeleteSelection();
        }

        public void Copy()
        {
            if (selectPos == pos || isPasswordField)
                return;
            int min = Math.Min(pos, selectPos), max = Math.Max(pos, selectPos);
            GUIUtility.systemCopyBuffer = text.Substring(min, max - min);
        }

        public bool Paste()
        {
            string buffer = GUIUtility.systemCopyBuffer;
            if (buffer == "")
                return false;
            ReplaceSelection(buffer);
            return true;
        }

        public void MoveSelectionToAltCursor()
        {
            if (m_iAltCursorPos == -1)
                return;
            int p = m_iAltCursorPos;
            string moved = SelectedText;
            text = text.Insert(p, moved);
            if (p < pos)
            {
                pos += moved.Length;
                selectPos += moved.Length;
            }
            DeleteSelection();
            Collapse(p);
            ClearCursorPos();
        }

        // ---- cursor moves ----

        public void MoveLeft()
        {
            ClearCursorPos();
            if (pos == selectPos)
                Collapse(Math.Max(pos - 1, 0));
            else
                Collapse(Math.Min(pos, selectPos));
        }

        public void MoveRight()
        {
            ClearCursorPos();
            if (pos == selectPos)
            {
                pos++;
                ClampPos();
                selectPos = pos;
            }
            else
                Collapse(Math.Max(pos, selectPos));
        }

        public void MoveUp()
        {
            Collapse(Math.Max(pos, selectPos));
            GrabGraphicalCursorPos();
            graphicalCursorPos.y -= 1F;
            Collapse(style.GetCursorStringIndex(position, content, graphicalCursorPos));
            if (pos <= 0)
                ClearCursorPos();
        }

        public void MoveDown()
        {
            Collapse(Math.Min(pos, selectPos));
            GrabGraphicalCursorPos();
            graphicalCursorPos.y += style.lineHeight + 5F;
            Collapse(style.GetCursorStringIndex(position, content, graphicalCursorPos));
            if (pos == text.Length)
                ClearCursorPos();
        }

        public void MoveLineStart()
        {
            int p = Math.Min(pos, selectPos);
            while (p > 0 && text[p - 1] != '\n')
                p--;
            Collapse(p);
        }

        public void MoveLineEnd()
        {
            int p = Math.Max(pos, selectPos);
            int length = text.Length;
            while (p < length && text[p] != '\n')
                p++;
            Collapse(p);
        }

        public void MoveTextStart()
        {
            Collapse(0);
        }

        public void MoveTextEnd()
        {
            Collapse(text.Length);
        }

        public void MoveGraphicalLineStart()
        {
            Collapse(GetGraphicalLineStart(Math.Min(pos, selectPos)));
        }

        public void MoveGraphicalLineEnd()
        {
            Collapse(GetGraphicalLineEnd(Math.Max(pos, selectPos)));
        }

        public void MoveParagraphForward()
        {
            pos = Math.Max(pos, selectPos);
            if (pos < text.Length)
                Collapse(NextLineFeedAfter(pos));
        }

        public void MoveParagraphBackward()
        {
            pos = Math.Min(pos, selectPos);
            if (pos > 1)
                Collapse(LastLineFeedAtOrBefore(pos - 2) + 1);
            else
                Collapse(0);
        }

        public void MoveWordRight()
        {
            Collapse(FindNextSeperator(Math.Max(pos, selectPos)));
            ClearCursorPos();
        }

        public void MoveWordLeft()
        {
            Collapse(FindPrevSeperator(Math.Min(pos, selectPos)));
        }

        public void MoveToStartOfNextWord()
        {
            ClearCursorPos();
            if (pos != selectPos)
                MoveRight();
            else
                Collapse(FindStartOfNextWord(pos));
        }

        public void MoveToEndOfPreviousWord()
        {
            ClearCursorPos();
            if (pos != selectPos)
                MoveLeft();
            else
                Collapse(FindEndOfPreviousWord(pos));
        }

        public void MoveCursorToPosition(Vector2 cursorPosition)
        {
            selectPos = style.GetCursorStringIndex(position, content, cursorPosition + scrollOffset);
            if ((Event.current.modifiers & EventModifiers.Shift) == 0)
                pos = selectPos;
            ClampPos();
        }

        public void MoveAltCursorToPosition(Vector2 cursorPosition)
        {
            m_iAltCursorPos = style.GetCursorStringIndex(position, content, cursorPosition + scrollOffset);
            ClampPos();
        }

        public bool IsOverSelection(Vector2 cursorPosition)
        {
            int p = style.GetCursorStringIndex(position, content, cursorPosition + scrollOffset);
            return p > Math.Min(pos, selectPos) && p < Math.Max(pos, selectPos);
        }

        // ---- selection changes ----

        public void SelectLeft()
        {
            if (m_bJustSelected && pos > selectPos)
                Swap();
            m_bJustSelected = false;
            pos = Math.Max(pos - 1, 0);
        }

        public void SelectRight()
        {
            if (m_bJustSelected && pos < selectPos)
                Swap();
            m_bJustSelected = false;
            pos = Math.Min(pos + 1, text.Length);
        }

        private void Swap()
        {
            int t = pos;
            pos = selectPos;
            selectPos = t;
        }

        public void SelectUp()
        {
            GrabGraphicalCursorPos();
            graphicalCursorPos.y -= 1F;
            pos = style.GetCursorStringIndex(position, content, graphicalCursorPos);
        }

        public void SelectDown()
        {
            GrabGraphicalCursorPos();
            graphicalCursorPos.y += style.lineHeight + 5F;
            pos = style.GetCursorStringIndex(position, content, graphicalCursorPos);
        }

        public void SelectTextStart()
        {
            pos = 0;
        }

        public void SelectTextEnd()
        {
            pos = text.Length;
        }

        public void SelectAll()
        {
            pos = 0;
            selectPos = text.Length;
            ClearCursorPos();
        }

        public void SelectNone()
        {
            selectPos = pos;
            ClearCursorPos();
        }

        public void SelectGraphicalLineStart()
        {
            ClearCursorPos();
            pos = GetGraphicalLineStart(pos);
        }

        public void SelectGraphicalLineEnd()
        {
            ClearCursorPos();
            pos = GetGraphicalLineEnd(pos);
        }

        public void ExpandSelectGraphicalLineStart()
        {
            ClearCursorPos();
            if (pos < selectPos)
                pos = GetGraphicalLineStart(pos);
            else
            {
                int old = pos;
                pos = GetGraphicalLineStart(selectPos);
                selectPos = old;
            }
        }

        public void ExpandSelectGraphicalLineEnd()
        {
            ClearCursorPos();
            if (pos > selectPos)
                pos = GetGraphicalLineEnd(pos);
            else
            {
                int old = pos;
                pos = GetGraphicalLineEnd(selectPos);
                selectPos = old;
            }
        }

        public void SelectWordRight()
        {
            ClearCursorPos();
            int s = selectPos;
            if (pos < selectPos)
            {
                selectPos = pos;
                MoveWordRight();
                selectPos = s;
                pos = Math.Min(pos, s);
            }
            else
            {
                selectPos = pos;
                MoveWordRight();
                selectPos = s;
            }
        }

        public void SelectWordLeft()
        {
            ClearCursorPos();
            int s = selectPos;
            if (pos > selectPos)
            {
                selectPos = pos;
                MoveWordLeft();
                selectPos = s;
                pos = Math.Max(pos, s);
            }
            else
            {
                selectPos = pos;
                MoveWordLeft();
                selectPos = s;
            }
        }

        public void SelectToStartOfNextWord()
        {
            ClearCursorPos();
            pos = FindStartOfNextWord(pos);
        }

        public void SelectToEndOfPreviousWord()
        {
            ClearCursorPos();
            pos = FindEndOfPreviousWord(pos);
        }

        public void SelectParagraphForward()
        {
            ClearCursorPos();
            bool before = pos < selectPos;
            if (pos < text.Length)
            {
                pos = NextLineFeedAfter(pos);
                if (before && pos > selectPos)
                    pos = selectPos;
            }
        }

        public void SelectParagraphBackward()
        {
            ClearCursorPos();
            bool after = pos > selectPos;
            if (pos > 1)
            {
                pos = LastLineFeedAtOrBefore(pos - 2) + 1;
                if (after && pos < selectPos)
                    pos = selectPos;
            }
            else
                pos = selectPos = 0;
        }

        public void SelectCurrentWord()
        {
            ClearCursorPos();
            int length = text.Length;
            selectPos = pos;
            if (length == 0)
                return;
            if (pos >= length)
                pos = length - 1;
            if (selectPos >= length)
                selectPos--;
            int a = pos, b = selectPos;
            pos = FindEndOfClassification(pos, a < b ? -1 : 1);
            selectPos = FindEndOfClassification(selectPos, a < b ? 1 : -1);
            m_bJustSelected = true;
        }

        public void SelectCurrentParagraph()
        {
            ClearCursorPos();
            int length = text.Length;
            if (pos < length)
            {
                int next = text.IndexOf('\n', pos);
                pos = next != -1 ? next + 1 : length;
            }
            if (selectPos != 0)
                selectPos = LastLineFeedAtOrBefore(selectPos - 1) + 1;
        }

        public void SelectToPosition(Vector2 cursorPosition)
        {
            int i = style.GetCursorStringIndex(position, content, cursorPosition + scrollOffset);
            if (!m_MouseDragSelectsWholeWords)
            {
                pos = i;
                return;
            }
            int length = text.Length;
            if (m_DblClickSnap == DblClickSnapping.WORDS)
            {
                if (i < m_DblClickInitPos)
                {
                    pos = FindEndOfClassification(i, -1);
                    selectPos = FindEndOfClassification(m_DblClickInitPos, 1);
                }
                else
                {
                    if (i >= length)
                        i = length - 1;
                    pos = FindEndOfClassification(i, 1);
                    selectPos = FindEndOfClassification(m_DblClickInitPos - 1, -1);
                }
                return;
            }
            if (i < m_DblClickInitPos)
            {
                pos = i < 1 ? 0 : LastLineFeedAtOrBefore(i - 2) + 1;
                // The line feed before the paragraph where the drag began; none in the first paragraph.
                selectPos = Math.Max(LastLineFeedAtOrBefore(m_DblClickInitPos), 0);
            }
            else
            {
                if (i < length)
                {
                    pos = text.IndexOf('\n', i + 1) + 1;
                    if (pos <= 0)
                        pos = length;
                }
                else
                    pos = length;
                selectPos = LastLineFeedAtOrBefore(m_DblClickInitPos - 2) + 1;
            }
        }

        // ---- keys ----

        public bool HandleKeyEvent(Event e)
        {
            InitKeyActions();
            EventModifiers modifiers = e.modifiers;
            e.modifiers &= ~kCapsLock;
            if (s_Keyactions.Contains(e))
            {
                TextEditOp op = (TextEditOp)s_Keyactions[e];
                PerformOperation(op);
                e.modifiers = modifiers;
                return true;
            }
            e.modifiers = modifiers;
            return false;
        }

        private const EventModifiers kCapsLock = (EventModifiers)32;

        private bool PerformOperation(TextEditOp operation)
        {
            switch (operation)
            {
            case TextEditOp.MoveLeft: MoveLeft(); break;
            case TextEditOp.MoveRight: MoveRight(); break;
            case TextEditOp.MoveUp: MoveUp(); break;
            case TextEditOp.MoveDown: MoveDown(); break;
            case TextEditOp.MoveLineStart: MoveLineStart(); break;
            case TextEditOp.MoveLineEnd: MoveLineEnd(); break;
            case TextEditOp.MoveTextStart: MoveTextStart(); break;
            case TextEditOp.MoveTextEnd: MoveTextEnd(); break;
            case TextEditOp.MoveGraphicalLineStart: MoveGraphicalLineStart(); break;
            case TextEditOp.MoveGraphicalLineEnd: MoveGraphicalLineEnd(); break;
            case TextEditOp.MoveWordLeft: MoveWordLeft(); break;
            case TextEditOp.MoveWordRight: MoveWordRight(); break;
            case TextEditOp.MoveParagraphForward: MoveParagraphForward(); break;
            case TextEditOp.MoveParagraphBackward: MoveParagraphBackward(); break;
            case TextEditOp.MoveToStartOfNextWord: MoveToStartOfNextWord(); break;
            case TextEditOp.MoveToEndOfPreviousWord: MoveToEndOfPreviousWord(); break;
            case TextEditOp.SelectLeft: SelectLeft(); break;
            case TextEditOp.SelectRight: SelectRight(); break;
            case TextEditOp.SelectUp: SelectUp(); break;
            case TextEditOp.SelectDown: SelectDown(); break;
            case TextEditOp.SelectTextStart: SelectTextStart(); break;
            case TextEditOp.SelectTextEnd: SelectTextEnd(); break;
            case TextEditOp.ExpandSelectGraphicalLineStart: ExpandSelectGraphicalLineStart(); break;
            case TextEditOp.ExpandSelectGraphicalLineEnd: ExpandSelectGraphicalLineEnd(); break;
            case TextEditOp.SelectGraphicalLineStart: SelectGraphicalLineStart(); break;
            case TextEditOp.SelectGraphicalLineEnd: SelectGraphicalLineEnd(); break;
            case TextEditOp.SelectWordLeft: SelectWordLeft(); break;
            case TextEditOp.SelectWordRight: SelectWordRight(); break;
            case TextEditOp.SelectToEndOfPreviousWord: SelectToEndOfPreviousWord(); break;
            case TextEditOp.SelectToStartOfNextWord: SelectToStartOfNextWord(); break;
            case TextEditOp.SelectParagraphBackward: SelectParagraphBackward(); break;
            case TextEditOp.SelectParagraphForward: SelectParagraphForward(); break;
            case TextEditOp.Delete: return Delete();
            case TextEditOp.Backspace: return Backspace();
            case TextEditOp.DeleteWordBack: return DeleteWordBack();
            case TextEditOp.DeleteWordForward: return DeleteWordForward();
            case TextEditOp.Cut: return Cut();
            case TextEditOp.Copy: Copy(); break;
            case TextEditOp.Paste: return Paste();
            case TextEditOp.SelectAll: SelectAll(); break;
            case TextEditOp.SelectNone: SelectNone(); break;
            default:
                Debug.Log("Unimplemented: " + operation);
                break;
            }
            return false;
        }

        private static void MapKey(string key, TextEditOp action)
        {
            s_Keyactions[Event.KeyboardEvent(key)] = action;
        }

        // Key texts: '#' shift, '^' control, '&' alt, '%' command, then the key.
        private void InitKeyActions()
        {
            if (s_Keyactions != null)
                return;
            s_Keyactions = new Hashtable();
            MapKey("left", TextEditOp.MoveLeft);
            MapKey("right", TextEditOp.MoveRight);
            MapKey("up", TextEditOp.MoveUp);
            MapKey("down", TextEditOp.MoveDown);
            MapKey("#left", TextEditOp.SelectLeft);
            MapKey("#right", TextEditOp.SelectRight);
            MapKey("#up", TextEditOp.SelectUp);
            MapKey("#down", TextEditOp.SelectDown);
            MapKey("delete", TextEditOp.Delete);
            MapKey("backspace", TextEditOp.Backspace);
            MapKey("#backspace", TextEditOp.Backspace);
            int platform = (int)Application.platform;
            if (platform == 2 || platform == 5 || platform == 7)
            {
                MapKey("%left", TextEditOp.MoveGraphicalLineStart);
                MapKey("%right", TextEditOp.MoveGraphicalLineEnd);
                MapKey("&left", TextEditOp.MoveWordLeft);
                MapKey("&right", TextEditOp.MoveWordRight);
                MapKey("^home", TextEditOp.MoveParagraphBackward);
                MapKey("^end", TextEditOp.MoveParagraphForward);
                MapKey("home", TextEditOp.MoveToEndOfPreviousWord);
                MapKey("end", TextEditOp.MoveToStartOfNextWord);
                MapKey("&up", TextEditOp.MoveParagraphBackward);
                MapKey("&down", TextEditOp.MoveParagraphForward);
                MapKey("#home", TextEditOp.SelectToEndOfPreviousWord);
                MapKey("#end", TextEditOp.SelectToStartOfNextWord);
                MapKey("#^up", TextEditOp.SelectParagraphBackward);
                MapKey("#^down", TextEditOp.SelectParagraphForward);
                MapKey("#^home", TextEditOp.SelectGraphicalLineStart);
                MapKey("#^end", TextEditOp.SelectGraphicalLineEnd);
                MapKey("&delete", TextEditOp.DeleteWordForward);
                MapKey("&backspace", TextEditOp.DeleteWordBack);
                MapKey("&home", TextEditOp.SelectAll);
                MapKey("%x", TextEditOp.Cut);
                MapKey("%c", TextEditOp.Copy);
                MapKey("%v", TextEditOp.Paste);
                MapKey("^#x", TextEditOp.Cut);
                MapKey("^#c", TextEditOp.Copy);
                MapKey("^#v", TextEditOp.Paste);
                return;
            }
            MapKey("home", TextEditOp.MoveGraphicalLineStart);
            MapKey("end", TextEditOp.MoveGraphicalLineEnd);
            MapKey("^left", TextEditOp.MoveWordLeft);
            MapKey("^right", TextEditOp.MoveWordRight);
            MapKey("^up", TextEditOp.MoveParagraphBackward);
            MapKey("^down", TextEditOp.MoveParagraphForward);
            MapKey("&left", TextEditOp.MoveGraphicalLineStart);
            MapKey("&right", TextEditOp.MoveGraphicalLineEnd);
            MapKey("^home", TextEditOp.MoveTextStart);
            MapKey("^end", TextEditOp.MoveTextEnd);
            MapKey("#^home", TextEditOp.SelectTextStart);
            MapKey("#^end", TextEditOp.SelectTextEnd);
            MapKey("#home", TextEditOp.ExpandSelectGraphicalLineStart);
            MapKey("#end", TextEditOp.ExpandSelectGraphicalLineEnd);
            MapKey("#^up", TextEditOp.SelectParagraphBackward);
            MapKey("#^down", TextEditOp.SelectParagraphForward);
            MapKey("#^left", TextEditOp.SelectWordLeft);
            MapKey("#^right", TextEditOp.SelectWordRight);
            MapKey("#&up", TextEditOp.SelectParagraphBackward);
            MapKey("#&down", TextEditOp.SelectParagraphForward);
            MapKey("#&left", TextEditOp.ExpandSelectGraphicalLineStart);
            MapKey("#&right", TextEditOp.ExpandSelectGraphicalLineEnd);
            MapKey("#pgup", TextEditOp.SelectTextStart);
            MapKey("#pgdown", TextEditOp.SelectTextEnd);
            MapKey("^a", TextEditOp.SelectAll);
            MapKey("^x", TextEditOp.Cut);
            MapKey("^c", TextEditOp.Copy);
            MapKey("^v", TextEditOp.Paste);
            MapKey("#delete", TextEditOp.Delete);
            MapKey("^h", TextEditOp.Backspace);
            MapKey("^b", TextEditOp.MoveLeft);
            MapKey("^f", TextEditOp.MoveRight);
            MapKey("&home", TextEditOp.MoveLineStart);
            MapKey("&end", TextEditOp.MoveLineEnd);
            MapKey("^delete", TextEditOp.DeleteWordForward);
            MapKey("^backspace", TextEditOp.DeleteWordBack);
        }

        // ---- word and paragraph boundaries ----

        private static CharacterType ClassifyChar(char c)
        {
            if (char.IsWhiteSpace(c))
                return CharacterType.WhiteSpace;
            if (char.IsLetterOrDigit(c) || c == '\'')
                return CharacterType.LetterLike;
            return CharacterType.Symbol;
        }

        private static bool IsWordCharacter(char c)
        {
            return char.IsLetterOrDigit(c) || c == '\'';
        }

        private int FindNextSeperator(int startPos)
        {
            int length = text.Length;
            while (startPos < length && !IsWordCharacter(text[startPos]))
                startPos++;
            while (startPos < length && IsWordCharacter(text[startPos]))
                startPos++;
            return startPos;
        }

        private int FindPrevSeperator(int startPos)
        {
            startPos--;
            while (startPos > 0 && !IsWordCharacter(text[startPos]))
                startPos--;
            while (startPos >= 0 && IsWordCharacter(text[startPos]))
                startPos--;
            return startPos + 1;
        }

        public int FindStartOfNextWord(int p)
        {
            int length = text.Length;
            if (p == length)
                return p;
            char c = text[p];
            CharacterType kind = ClassifyChar(c);
            if (kind == CharacterType.WhiteSpace)
            {
                if (c == '\t' || c == '\n')
                    return p + 1;
            }
            else
            {
                p++;
                while (p < length && ClassifyChar(text[p]) == kind)
                    p++;
            }
            if (p == length)
                return p;
            if (text[p] == ' ')
            {
                while (p < length && ClassifyChar(text[p]) == CharacterType.WhiteSpace)
                    p++;
            }
            return p;
        }

        public int FindEndOfPreviousWord(int p)
        {
            if (p == 0)
                return p;
            p--;
            while (p > 0 && text[p] == ' ')
                p--;
            CharacterType kind = ClassifyChar(text[p]);
            if (kind != CharacterType.WhiteSpace)
            {
                while (p > 0 && ClassifyChar(text[p - 1]) == kind)
                    p--;
            }
            return p;
        }

        private int FindEndOfClassification(int p, int direction)
        {
            int length = text.Length;
            if (p >= length || p < 0)
                return p;
            CharacterType kind = ClassifyChar(text[p]);
            do
            {
                p += direction;
                if (p < 0)
                    return 0;
                if (p >= length)
                    return length;
            } while (ClassifyChar(text[p]) == kind);
            return direction == 1 ? p : p + 1;
        }

        // The index of the next line feed after p, the text's length when there is none.
        private int NextLineFeedAfter(int p)
        {
            int next = text.IndexOf('\n', p + 1);
            return next != -1 ? next : text.Length;
        }

        // The index of the last line feed at or before p, -1 when there is none.
        private int LastLineFeedAtOrBefore(int p)
        {
            int length = text.Length;
            if (p < 0 || length == 0)
                return -1;
            return text.LastIndexOf('\n', Math.Min(p, length - 1));
        }

        // ---- graphical lines ----

        private void GrabGraphicalCursorPos()
        {
            graphicalCursorPos = style.GetCursorPixelPosition(position, content, pos);
            graphicalSelectCursorPos = style.GetCursorPixelPosition(position, content, selectPos);
        }

        private int GetGraphicalLineStart(int p)
        {
            Vector2 point = style.GetCursorPixelPosition(position, content, p);
            point.x = 0F;
            return style.GetCursorStringIndex(position, content, point);
        }

        private int GetGraphicalLineEnd(int p)
        {
            Vector2 point = style.GetCursorPixelPosition(position, content, p);
            point.x += 5000F;
            return style.GetCursorStringIndex(position, content, point);
        }

        // ---- drawing ----

        // Draws the field with its selection, scrolled so that the cursor shows.
        public void DrawCursor(string newText)
        {
            string realText = text;
            string composition = Input.compositionString;
            if (composition.Length == 0)
                content.text = newText;
            else
                content.text = newText.Substring(0, pos) + composition + newText.Substring(selectPos);
            graphicalCursorPos = style.GetCursorPixelPosition(new Rect(0F, 0F, position.width, position.height), content, pos);
            float lineHeight = style.lineHeight;
            Input.compositionCursorPos = graphicalCursorPos + new Vector2(position.x, position.y + lineHeight);
            RectOffset padding = style.padding;
            Rect r = padding.Remove(position);
            Vector2 size = style.CalcSize(content);
            if (r.width <= size.x)
            {
                if (scrollOffset.x + r.width < graphicalCursorPos.x + 1F)
                    scrollOffset.x = graphicalCursorPos.x - r.width;
                if (graphicalCursorPos.x < scrollOffset.x + padding.left)
                    scrollOffset.x = graphicalCursorPos.x - padding.left;
            }
            else
                scrollOffset.x = 0F;
            if (r.height <= size.y)
            {
                if (scrollOffset.y + r.height + padding.top < graphicalCursorPos.y + lineHeight)
                    scrollOffset.y = graphicalCursorPos.y - r.height - padding.top + lineHeight;
                if (graphicalCursorPos.y < scrollOffset.y + padding.top)
                    scrollOffset.y = graphicalCursorPos.y - padding.top;
            }
            else
                scrollOffset.y = 0F;
            if (scrollOffset.y > 0F && size.y - scrollOffset.y < r.height)
                scrollOffset.y = size.y - r.height - padding.top - padding.bottom;
            if (scrollOffset.y < 0F)
                scrollOffset.y = 0F;
            style.contentOffset = -scrollOffset;
            style.clipOffset = scrollOffset;
            if (composition.Length == 0)
                style.DrawWithTextSelection(position, content, controlID, pos, selectPos);
            else
                style.DrawWithTextSelection(position, content, controlID, pos, pos + composition.Length, true);
            if (m_iAltCursorPos != -1)
                style.DrawCursor(position, content, controlID, m_iAltCursorPos);
            style.contentOffset = Vector2.zero;
            style.clipOffset = Vector2.zero;
            content.text = realText;
        }
    }
}
