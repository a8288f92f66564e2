using System;
using System.Collections;
using System.Runtime.CompilerServices;
using System.Text;
using VezudEngine;

namespace VezudTests
{
    // Classes whose method caches the script-class tests inspect.
    public class PlainStart : MonoBehaviour
    {
        void Start() {}
    }

    public class CoroutineStart : MonoBehaviour
    {
        IEnumerator Start() { yield break; }
    }

    public class CoroutineUpdate : MonoBehaviour
    {
        IEnumerator Update() { yield break; }
    }

    public class UpdateWithParameter : MonoBehaviour
    {
        void Update(int frame) {}
    }

    public class TwoParameterTrigger : MonoBehaviour
    {
        void OnTriggerEnter(Collider a, Collider b) {}
    }

    public class TriggerMessages : MonoBehaviour
    {
        void OnTriggerEnter(Collider other) {}
        void OnTriggerExit(Component other) {}
        void OnTriggerStay(Camera other) {}
        void OnBecameVisible(int unexpected) {}
        void OnCollisionExit(object collision) {}
    }

    public class PauseWithInt : MonoBehaviour
    {
        void OnApplicationPause(int paused) {}
    }

    public class PauseWithObject : MonoBehaviour
    {
        void OnApplicationPause(object paused) {}
        void OnApplicationFocus(bool focused) {}
        void OnLevelWasLoaded(int level) {}
        void OnJointBreak(float force) {}
    }

    public class RenderImageWrong : MonoBehaviour
    {
        void OnRenderImage(RenderTexture source, int destination) {}
    }

    public class RenderImageRight : MonoBehaviour
    {
        void OnRenderImage(RenderTexture source, RenderTexture destination) {}
    }

    public class NetworkViewStream : MonoBehaviour
    {
        void OnSerializeNetworkView(BitStream stream) {}
    }

    public class NetworkViewStreamAndInfo : MonoBehaviour
    {
        void OnSerializeNetworkView(BitStream stream, NetworkMessageInfo info) {}
    }

    public class NetworkViewWrongSecond : MonoBehaviour
    {
        void OnSerializeNetworkView(BitStream stream, int info) {}
    }

    public class NetworkViewWrongOnly : MonoBehaviour
    {
        void OnSerializeNetworkView(int stream) {}
    }

    public class AudioFilterRight : MonoBehaviour
    {
        void OnAudioFilterRead(float[] data, int channels) {}
    }

    public class AudioFilterWrongChannels : MonoBehaviour
    {
        void OnAudioFilterRead(float[] data, float channels) {}
    }

    public class AudioFilterOneParameter : MonoBehaviour
    {
        void OnAudioFilterRead(float[] data) {}
    }

    public class BaseUpdater : MonoBehaviour
    {
        public void Update() {}
        public void LateUpdate() {}
        static void FixedUpdate() {}
    }

    public class DerivedUpdater : BaseUpdater
    {
        public new void Update() {}
    }

    public abstract class AbstractScript : MonoBehaviour
    {
        void Update() {}
    }

    public class NotAScript
    {
        void Update() {}
    }

    public class AssetScript : ScriptableObject
    {
        void OnEnable() {}
    }

    // Records its life-cycle calls; the instance named by Target acts on itself at the named call.
    public class LifeCycle : MonoBehaviour
    {
        public static StringBuilder s_Log = new StringBuilder();
        public static string s_DisableAt = "";
        public static string s_DestroyAt = "";
        public static string s_EnableOtherAt = "";
        public static object s_Other;

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void SetEnabled(object behaviour, bool enabled);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void DestroyGameObject(object behaviour);

        public static string TakeLog()
        {
            string text = s_Log.ToString();
            s_Log.Length = 0;
            return text;
        }

        public static string Reset()
        {
            s_Log.Length = 0;
            s_DisableAt = "";
            s_DestroyAt = "";
            s_EnableOtherAt = "";
            s_Other = null;
            return "";
        }

        void Record(string call)
        {
            s_Log.Append(call).Append(' ');
            if (s_DisableAt == call)
            {
                s_DisableAt = "";
                SetEnabled(this, false);
            }
            if (s_EnableOtherAt == call && s_Other != null)
            {
                s_EnableOtherAt = "";
                SetEnabled(s_Other, true);
            }
            if (s_DestroyAt == call)
            {
                s_DestroyAt = "";
                DestroyGameObject(this);
            }
        }

        void Awake() { Record("Awake"); }
        void OnEnable() { Record("OnEnable"); }
        void Start() { Record("Start"); }
        void Update() { Record("Update"); }
        void FixedUpdate() { Record("FixedUpdate"); }
        void LateUpdate() { Record("LateUpdate"); }
        void OnDisable() { Record("OnDisable"); }
        void OnDestroy() { Record("OnDestroy"); }
    }

    public class MessageReceiver : MonoBehaviour
    {
        void OnApplicationPause(bool paused) { LifeCycle.s_Log.Append("Pause " + paused + " "); }
        void OnLevelWasLoaded(int level) { LifeCycle.s_Log.Append("Level " + level + " "); }
        void OnBecameVisible() { LifeCycle.s_Log.Append("Visible "); }
        void OnWillRenderObject() { LifeCycle.s_Log.Append("WillRender "); }
        void OnCollisionExit(object collision) {}
    }

    public class RenderObjectReceiver : MonoBehaviour
    {
        void OnRenderObject() { LifeCycle.s_Log.Append("RenderObject " + name + " "); }
    }

    public class RenderImageReceiver : MonoBehaviour
    {
        void OnRenderImage(RenderTexture source, RenderTexture destination)
        {
            LifeCycle.s_Log.Append("RenderImage " + source.name + " " + destination.name + " ");
        }
    }

    public class OpaqueLDRImageEffect : MonoBehaviour
    {
        [ImageEffectOpaque]
        [ImageEffectTransformsToLDR]
        void OnRenderImage(RenderTexture source, RenderTexture destination) {}
    }

    public class Thrower : MonoBehaviour
    {
        public static int s_Updates;
        void Awake() { throw new InvalidOperationException("awake failed"); }
        void Update() { s_Updates++; }
    }
}
