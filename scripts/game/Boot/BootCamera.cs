using VezudEngine;

// Gives the main camera its background colour and field of view, then stands the player where a point of the
// screen (fractions of its size) meets a distance in front of the camera.
public class BootCamera : MonoBehaviour
{
    public Color background = new Color(0.24f, 0.36f, 0.56f, 1f);
    public float fieldOfView = 50f;
    public string playerName = "Player";
    public float playerScreenX = 0.5f;
    public float playerScreenY = 0.5f;
    public float playerDistance = 10f;

    void Start()
    {
        Camera view = Camera.main;
        if (view == null)
        {
            System.Console.Write("Camera: no main camera\n");
            return;
        }
        view.backgroundColor = background;
        view.fieldOfView = fieldOfView;
        GameObject player = GameObject.Find(playerName);
        if (player == null)
        {
            System.Console.Write("Camera: no game object named " + playerName + "\n");
            return;
        }
        Vector3 screen = new Vector3(playerScreenX * view.pixelWidth, playerScreenY * view.pixelHeight, playerDistance);
        Vector3 p = view.ScreenToWorldPoint(screen);
        player.transform.position = p;
        System.Console.Write("Camera: field of view " + view.fieldOfView.ToString("F0") + ", " + playerName + " at " +
                             p.x.ToString("F2") + " " + p.y.ToString("F2") + " " + p.z.ToString("F2") + "\n");
    }
}
