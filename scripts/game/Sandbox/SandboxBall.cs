using VezudEngine;

// Rolls the ball from side to side in front of the listener, its 3D source following it, and clicks: on every
// collision, and every clickFrames frames while nothing collides.
public class SandboxBall : MonoBehaviour
{
    public AudioClip click;
    public float speed = 4.0f;
    public float range = 6.0f;
    public int clickFrames = 15;

    int m_Frames;
    float m_Direction = 1.0f;

    void Update()
    {
        Vector3 position = transform.position;
        position.x += m_Direction * speed * Time.deltaTime;
        if (position.x > range || position.x < -range)
            m_Direction = -m_Direction;
        transform.position = position;
        if (++m_Frames % clickFrames == 0)
            Click();
    }

    void OnCollisionEnter(Collision collision)
    {
        Click();
    }

    void Click()
    {
        AudioSource source = (AudioSource)GetComponent(typeof(AudioSource));
        if (source != null && click != null)
            source.PlayOneShot(click);
    }
}
