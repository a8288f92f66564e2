using VezudEngine;

// Walks the boot scene's player towards random points and turns it to random headings, both smoothed, and logs
// its pose every few frames: with a fixed time step and seed, a headless run logs the same poses every time.
public class PlayerMover : MonoBehaviour
{
    public string playerName = "Player";
    public float smoothTime = 0.25f;
    public int logEvery = 10;
    public int newGoalEvery = 20;

    Transform player;
    Vector3 goal;
    float goalYaw;
    float yaw;
    float velocityX, velocityZ, velocityYaw;
    int frame;

    void Start()
    {
        GameObject found = GameObject.Find(playerName);
        player = found != null ? found.transform : null;
        if (player == null)
            System.Console.Write("Pose: no game object named " + playerName + "\n");
        PickGoal();
    }

    void PickGoal()
    {
        goal = new Vector3(Random.Range(-4f, 4f), 1, Random.Range(-4f, 4f));
        goalYaw = Random.Range(0, 360);
    }

    void Update()
    {
        if (player == null)
            return;
        ++frame;
        Vector3 position = player.position;
        position.x = Mathf.SmoothDamp(position.x, goal.x, ref velocityX, smoothTime);
        position.z = Mathf.SmoothDamp(position.z, goal.z, ref velocityZ, smoothTime);
        player.position = position;
        yaw = Mathf.SmoothDampAngle(yaw, goalYaw, ref velocityYaw, smoothTime);
        player.rotation = Quaternion.Euler(0, yaw, 0);
        if (frame % logEvery == 0)
        {
            Vector3 p = player.position;
            Quaternion q = player.rotation;
            System.Console.Write("Pose: frame " + frame + " position " + p.x.ToString("F4") + " " + p.y.ToString("F4") + " " +
                      p.z.ToString("F4") + " rotation " + q.x.ToString("F4") + " " + q.y.ToString("F4") + " " +
                      q.z.ToString("F4") + " " + q.w.ToString("F4") + "\n");
        }
        if (frame % newGoalEvery == 0)
            PickGoal();
    }
}
