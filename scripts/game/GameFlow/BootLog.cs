using VezudEngine;

// The boot scene's first script: one line when it starts and one after its first few frames, so a headless
// run shows that scripts run.
public class BootLog : MonoBehaviour
{
    public string greeting = "Boot: scripts running";
    public int framesBeforeReport = 3;

    int m_Frames;

    void Start()
    {
        Debug.Log(greeting);
    }

    void Update()
    {
        ++m_Frames;
        if (m_Frames == framesBeforeReport)
            Debug.Log("Boot: " + m_Frames + " frames updated");
    }
}
