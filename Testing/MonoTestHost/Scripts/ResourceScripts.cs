using System;
using VezudEngine;

namespace VezudTests
{
    // Script calls into the resources and asset bundles.
    public static class ResourceProbe
    {
        public static object LoadObject(string path)
        {
            return Resources.Load(path);
        }

        public static object LoadNeedsCamera(string path)
        {
            return Resources.Load(path, typeof(NeedsCamera));
        }

        public static object LoadCamera(string path)
        {
            return Resources.Load(path, typeof(Camera));
        }

        public static string LoadWithoutType()
        {
            try
            {
                Resources.Load("anything", null);
                return "no exception";
            }
            catch (NullReferenceException exception)
            {
                return exception.Message;
            }
        }

        public static object LoadAssetAtPath(string path)
        {
            return Resources.LoadAssetAtPath(path, typeof(VezudEngine.Object));
        }

        public static object MainAsset(AssetBundle bundle)
        {
            return bundle.mainAsset;
        }

        public static string Unload(AssetBundle bundle, bool all)
        {
            try
            {
                bundle.Unload(all);
                return "";
            }
            catch (NullReferenceException exception)
            {
                return exception.GetType().Name;
            }
        }
    }

    public static class TextAssetProbe
    {
        public static string TextOf(TextAsset asset)
        {
            return asset.text;
        }
    }
}
