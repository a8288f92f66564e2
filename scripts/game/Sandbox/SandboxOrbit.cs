using VezudEngine;

// Moves its object in a circle in the x-y plane around a centre, so that a trail on it draws a ring.
public class SandboxOrbit : MonoBehaviour
{
    public Vector3 center = new Vector3(0.0f, 0.0f, 0.0f);
    public float radius = 2.0f;
    public float turnsPerSecond = 0.5f;

    float m_Angle;

    void Update()
    {
        m_Angle += turnsPerSecond * 6.2831855f * Time.deltaTime;
        transform.position = center + new Vector3(Mathf.Cos(m_Angle) * radius, Mathf.Sin(m_Angle) * radius, 0.0f);
    }
}
