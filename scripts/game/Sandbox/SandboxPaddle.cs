using VezudEngine;

// Swings the kinematic paddle from side to side by its transform, once a fixed step.
public class SandboxPaddle : MonoBehaviour
{
    public float amplitude = 3;
    public float speed = 2;
    float step;

    void FixedUpdate()
    {
        step += Time.fixedDeltaTime;
        Vector3 position = transform.position;
        position.x = amplitude * Mathf.Sin(step * speed);
        transform.position = position;
    }
}
