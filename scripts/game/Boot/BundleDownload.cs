using System.Collections;
using VezudEngine;

// Downloads the greeting bundle the build packs into the data folder's Raw folder, by file URL, and says its
// main asset's text and how many bytes it came in.
public class BundleDownload : MonoBehaviour
{
    public string bundleFile = "GreetingBundle.vezud";

    IEnumerator Start()
    {
        WWW download = new WWW("file://" + Application.streamingAssetsPath + "/" + bundleFile);
        yield return download;
        if (download.error != null)
        {
            Debug.Log("Bundle: " + download.error);
            yield break;
        }
        AssetBundle bundle = download.assetBundle;
        TextAsset greeting = bundle != null ? bundle.mainAsset as TextAsset : null;
        Debug.Log("Bundle: " + (greeting != null ? greeting.text : "no text asset") + " (" + download.bytes.Length +
                  " bytes)");
    }
}
