using System;
using System.Reflection;
using System.Text;
using VezudEngine;

namespace VezudTests
{
    // The text editor's word, paragraph and selection arithmetic, its clipboard and key table, and its scrolling.
    public static partial class SelfTests
    {
        static TextEditor Editor(string text, int pos, int selectPos)
        {
            TextEditor editor = new TextEditor();
            editor.content.text = text;
            editor.pos = pos;
            editor.selectPos = selectPos;
            return editor;
        }

        static object CallEditor(TextEditor editor, string name, params object[] arguments)
        {
            MethodInfo method = typeof(TextEditor).GetMethod(name, kInstance);
            try
            {
                return method.Invoke(editor, arguments);
            }
            catch (TargetInvocationException e)
            {
                throw e.InnerException;
            }
        }

        public static string TextEditorWordBoundaries()
        {
            StringBuilder failures = new StringBuilder();
            // text, method, argument, expected
            object[][] cases = {
                new object[] { "ab cd", "FindStartOfNextWord", 0, 3 },
                new object[] { "ab cd", "FindEndOfPreviousWord", 5, 3 },
                new object[] { "ab\ncd", "FindStartOfNextWord", 2, 3 },
                new object[] { "ab\tcd", "FindStartOfNextWord", 2, 3 },
                new object[] { "ab   cd", "FindStartOfNextWord", 1, 5 },
                new object[] { "ab cd", "FindStartOfNextWord", 5, 5 },
                new object[] { "ab cd", "FindEndOfPreviousWord", 0, 0 },
                new object[] { "a.,b", "FindStartOfNextWord", 1, 3 },
                new object[] { "ab'c d", "FindNextSeperator", 0, 4 },
                new object[] { "ab'c d", "FindPrevSeperator", 4, 0 },
                new object[] { "x ab'c", "FindPrevSeperator", 6, 2 },
                new object[] { "ab'c d", "FindStartOfNextWord", 0, 5 },
            };
            foreach (object[] c in cases)
            {
                int got = (int)CallEditor(Editor((string)c[0], 0, 0), (string)c[1], c[2]);
                Expect(failures, got == (int)c[3], c[1] + "(" + c[2] + ") on '" + c[0] + "' is " + got);
            }
            return failures.ToString();
        }

        public static string TextEditorMovesAndEdits()
        {
            StringBuilder failures = new StringBuilder();
            TextEditor left = Editor("abcdefg", 5, 2);
            left.MoveLeft();
            TextEditor right = Editor("abcdefg", 2, 5);
            right.MoveRight();
            Expect(failures, left.pos == 2 && left.selectPos == 2 && right.pos == 5 && right.selectPos == 5,
                   "a selection collapses to its ends: " + left.pos + " " + right.pos);
            TextEditor start = Editor("abc", 0, 0);
            Expect(failures, !start.Backspace() && start.content.text == "abc" && start.pos == 0, "backspace at 0");
            Expect(failures, start.Delete() && start.content.text == "bc", "delete at 0");
            TextEditor end = Editor("abc", 3, 3);
            Expect(failures, !end.Delete() && end.Backspace() && end.content.text == "ab" && end.pos == 2, "at the end");
            TextEditor paragraph = Editor("a\nb", 1, 1);
            paragraph.MoveParagraphBackward();
            Expect(failures, paragraph.pos == 0 && paragraph.selectPos == 0, "paragraph back from 1: " + paragraph.pos);
            TextEditor second = Editor("ab\ncd\nef", 7, 7);
            second.MoveParagraphBackward();
            Expect(failures, second.pos == 6, "paragraph back from the third: " + second.pos);
            second.MoveParagraphForward();
            Expect(failures, second.pos == 8, "paragraph forward to the end: " + second.pos);
            TextEditor words = Editor("one two", 7, 7);
            Expect(failures, words.DeleteWordBack() && words.content.text == "one " && words.pos == 4,
                   "delete word back: '" + words.content.text + "'");
            TextEditor selected = Editor("hello", 1, 4);
            Expect(failures, selected.SelectedText == "ell" && selected.DeleteSelection() && selected.content.text == "ho" &&
                                 selected.pos == 1 && !selected.hasSelection,
                   "delete selection");
            selected.ReplaceSelection("ey");
            Expect(failures, selected.content.text == "heyo" && selected.pos == 3, "replace selection");
            TextEditor beyond = Editor("ab", 9, -3);
            beyond.ClampPos();
            Expect(failures, beyond.pos == 2 && beyond.selectPos == 0, "clamped");
            TextEditor undo = Editor("abc", 1, 2);
            undo.SaveBackup();
            undo.ReplaceSelection("xyz");
            undo.Undo();
            Expect(failures, undo.content.text == "abc" && undo.pos == 1 && undo.selectPos == 2, "undo");
            return failures.ToString();
        }

        public static string TextEditorClipboard()
        {
            StringBuilder failures = new StringBuilder();
            string kept = GUIUtility.systemCopyBuffer;
            try
            {
                GUIUtility.systemCopyBuffer = "";
                TextEditor editor = Editor("abc", 0, 0);
                Expect(failures, !editor.Paste() && !editor.CanPaste() && editor.content.text == "abc", "empty buffer");
                TextEditor password = Editor("secret", 0, 6);
                password.isPasswordField = true;
                password.Copy();
                Expect(failures, !password.Cut() && password.content.text == "secret" && GUIUtility.systemCopyBuffer == "",
                       "a password is neither copied nor cut");
                TextEditor plain = Editor("secret", 0, 3);
                Expect(failures, plain.Cut() && plain.content.text == "ret" && GUIUtility.systemCopyBuffer == "sec", "cut");
                Expect(failures, editor.Paste() && editor.content.text == "secabc" && editor.pos == 3, "paste");
            }
            finally
            {
                GUIUtility.systemCopyBuffer = kept;
            }
            return failures.ToString();
        }

        // A paragraph drag that reaches back before where it began, in the first paragraph, keeps both ends inside
        // the text.
        public static string TextEditorParagraphDragBackwards()
        {
            StringBuilder failures = new StringBuilder();
            TextEditor editor = Editor("ab cd\nef gh", 4, 4);
            editor.MouseDragSelectsWholeWords(true);
            editor.DblClickSnap(TextEditor.DblClickSnapping.PARAGRAPHS);
            editor.position = new Rect(0F, 0F, 200F, 40F);
            // Without a font every point is index 0, before the drag's start.
            editor.SelectToPosition(new Vector2(-50F, -50F));
            Expect(failures, editor.pos == 0 && editor.selectPos >= 0, "ends " + editor.pos + " " + editor.selectPos);
            Expect(failures, editor.SelectedText == "" && !editor.DeleteSelection() && editor.content.text == "ab cd\nef gh",
                   "selected text");
            TextEditor later = Editor("ab cd\nef gh", 9, 9);
            later.MouseDragSelectsWholeWords(true);
            later.DblClickSnap(TextEditor.DblClickSnapping.PARAGRAPHS);
            later.SelectToPosition(new Vector2(-50F, -50F));
            Expect(failures, later.pos == 0 && later.selectPos == 5, "second paragraph: " + later.pos + " " + later.selectPos);
            return failures.ToString();
        }

        public static string TextEditorKeyTable()
        {
            StringBuilder failures = new StringBuilder();
            // key, start pos, start select, pos after, select after
            object[][] cases = {
                new object[] { "left", 3, 3, 2, 2 },
                new object[] { "#right", 3, 3, 4, 3 },
                new object[] { "^home", 3, 3, 0, 0 },
                new object[] { "^a", 3, 3, 0, 7 },
                new object[] { "^right", 0, 0, 3, 3 },
                new object[] { "#^left", 7, 7, 4, 7 },
            };
            foreach (object[] c in cases)
            {
                TextEditor editor = Editor("abc def", (int)c[1], (int)c[2]);
                bool handled = editor.HandleKeyEvent(Event.KeyboardEvent((string)c[0]));
                Expect(failures, handled && editor.pos == (int)c[3] && editor.selectPos == (int)c[4],
                       c[0] + ": " + handled + " " + editor.pos + " " + editor.selectPos);
            }
            TextEditor capsLock = Editor("abc def", 3, 3);
            Event withCapsLock = Event.KeyboardEvent("^a");
            EventModifiers modifiers = withCapsLock.modifiers | (EventModifiers)32;
            withCapsLock.modifiers = modifiers;
            Expect(failures, capsLock.HandleKeyEvent(withCapsLock) && capsLock.pos == 0 && capsLock.selectPos == 7,
                   "caps lock finds the binding");
            Expect(failures, withCapsLock.modifiers == modifiers, "modifiers after: " + withCapsLock.modifiers);
            Event unbound = Event.KeyboardEvent("^q");
            unbound.modifiers |= (EventModifiers)32;
            Expect(failures, !capsLock.HandleKeyEvent(unbound) && unbound.modifiers == (EventModifiers.Control | (EventModifiers)32),
                   "an unbound key");
            TextEditor erase = Editor("abc", 3, 3);
            Expect(failures, erase.HandleKeyEvent(Event.KeyboardEvent("backspace")) && erase.content.text == "ab", "backspace key");
            Application.RegisterLogCallback(Capture);
            lastLogged = "";
            bool unknown = (bool)CallEditor(erase, "PerformOperation", Enum.ToObject(typeof(TextEditor).GetNestedType("TextEditOp", kStatic | BindingFlags.NonPublic), 8));
            Application.RegisterLogCallback(null);
            Expect(failures, !unknown && lastLogged.EndsWith("8"), "an operation without a member is logged: " + lastLogged);
            return failures.ToString();
        }

        // A one-line field scrolls sideways only when its text is at least as wide as the field inside its padding.
        public static string TextEditorScrollsOnlyWhenTheTextFills()
        {
            StringBuilder failures = new StringBuilder();
            object ids = WindowIDs();
            if (ids == null)
                return "no windows' ID list";
            BeginPass(MakeEvent(EventType.Repaint, 0F, 0F), ids);
            try
            {
                // A skin for its settings only: the selection and cursor colours.
                GUISkin skin = (GUISkin)System.Runtime.Serialization.FormatterServices.GetUninitializedObject(typeof(GUISkin));
                typeof(GUISkin).GetField("m_Settings", kInstance).SetValue(skin, new GUISettings());
                typeof(GUI).GetField("s_Skin", kStatic).SetValue(null, skin);
                foreach (float width in new float[] { 89F, 90F })
                {
                    GUIStyle style = new GUIStyle();
                    style.padding.left = 5;
                    style.padding.right = 5;
                    // The style measures every text as its fixed size.
                    style.fixedWidth = width;
                    TextEditor editor = Editor("abc", 3, 3);
                    editor.style = style;
                    editor.position = new Rect(0F, 0F, 100F, 20F);
                    editor.scrollOffset = new Vector2(-200F, 0F);
                    float cursor = style.GetCursorPixelPosition(new Rect(0F, 0F, 100F, 20F), editor.content, 3).x;
                    editor.DrawCursor("abc");
                    float expected = width < 90F ? 0F : cursor - 90F;
                    Expect(failures, editor.scrollOffset.x == expected && editor.content.text == "abc" &&
                                         style.contentOffset == Vector2.zero,
                           "text " + width + " wide: scroll " + editor.scrollOffset.x + ", expected " + expected);
                }
            }
            finally
            {
                EndPass(ids);
            }
            return failures.ToString();
        }
    }
}
