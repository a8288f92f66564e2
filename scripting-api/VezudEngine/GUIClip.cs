using System.Runtime.CompilerServices;

namespace VezudEngine
{
    // The engine's stack of GUI clip regions: pushing one makes coordinates local to it and limits drawing to it.
    public static class GUIClip
    {
        public static void Push(Rect screenRect)
        {
            Push(Event.current, Event.current.type, screenRect, Vector2.zero, Vector2.zero, false);
        }

        public static void Push(Rect screenRect, Vector2 scrollOffset)
        {
            Push(Event.current, Event.current.type, screenRect, scrollOffset, Vector2.zero, false);
        }

        public static void Push(Event evt, EventType type, Rect screenRect, Vector2 scrollOffset,
                                  Vector2 renderOffset, bool resetOffset)
        {
            INTERNAL_CALL_Push(evt, type, ref screenRect, ref scrollOffset, ref renderOffset, resetOffset);
        }

        public static void Pop()
        {
            Pop(Event.current, Event.current.type);
        }

        // Local to absolute GUI space.
        public static Vector2 Unclip(Vector2 pos)
        {
            Unclip_Vector2_icall(ref pos);
            return pos;
        }

        public static Rect Unclip(Rect rect)
        {
            Unclip_Rect_icall(ref rect);
            return rect;
        }

        // Absolute GUI space to local.
        public static Vector2 Clip(Vector2 absolutePos)
        {
            Clip_Vector2_icall(ref absolutePos);
            return absolutePos;
        }

        internal static void Unclip_Vector2_icall(ref Vector2 pos)
        {
            INTERNAL_CALL_Unclip_Vector2_icall(ref pos);
        }

        internal static void Unclip_Rect_icall(ref Rect rect)
        {
            INTERNAL_CALL_Unclip_Rect_icall(ref rect);
        }

        internal static void Clip_Vector2_icall(ref Vector2 pos)
        {
            INTERNAL_CALL_Clip_Vector2_icall(ref pos);
        }

        public static void SetMatrix(Event evt, EventType type, Matrix4x4 m)
        {
            INTERNAL_CALL_SetMatrix(evt, type, ref m);
        }

        public static Vector2 GetAbsoluteMousePosition()
        {
            Vector2 position = Vector2.zero;
            INTERNAL_GetAbsoluteMousePosition(out position);
            return position;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Push(Event evt, EventType type, ref Rect screenRect,
                                                      ref Vector2 scrollOffset, ref Vector2 renderOffset,
                                                      bool resetOffset);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Begin(Event evt, EventType type);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_SetMatrix(Event evt, EventType type, ref Matrix4x4 m);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Pop(Event evt, EventType type);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void End(EventType type);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void EndThroughException();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_GetAbsoluteMousePosition(out Vector2 output);

        public static extern Rect visibleRect { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Matrix4x4 GetMatrix();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Clip_Vector2_icall(ref Vector2 pos);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Unclip_Vector2_icall(ref Vector2 pos);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Unclip_Rect_icall(ref Rect rect);

        public static extern bool enabled { [MethodImpl(MethodImplOptions.InternalCall)] get; }
    }
}
