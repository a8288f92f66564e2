using System.Collections;
using VezudEngine;

// The boot scene's object round trip: the tagged player cloned three times, the clones found by their tag, one
// destroyed, and the counts logged on the way; the destroyed clone must then equal null.
public class PlayerClones : MonoBehaviour
{
    public string playerTag = "Collectable";
    public int clones = 3;

    IEnumerator Start()
    {
        GameObject player = GameObject.FindWithTag(playerTag);
        if (player == null)
        {
            Debug.Log("Clones: no game object tagged " + playerTag);
            yield break;
        }
        Transform original = player.transform;
        for (int i = 0; i < clones; i++)
            Instantiate(player, original.position + original.right * (i + 1), original.rotation);
        GameObject[] tagged = GameObject.FindGameObjectsWithTag(playerTag);
        int copies = 0;
        GameObject victim = null;
        foreach (GameObject found in tagged)
            if (found.name == player.name + "(Clone)")
            {
                copies++;
                victim = found;
            }
        Debug.Log("Clones: " + tagged.Length + " tagged, " + copies + " of them clones");
        Destroy(victim);
        yield return null;
        Debug.Log("Clones: " + GameObject.FindGameObjectsWithTag(playerTag).Length + " tagged after destroying one");
        Debug.Log("Clones: the destroyed clone equals null: " + (victim == null) + ", reference still held: " +
                  !ReferenceEquals(victim, null));
    }
}
