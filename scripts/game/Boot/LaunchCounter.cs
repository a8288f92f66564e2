using System;
using VezudEngine;

// Counts the player's launches in the preferences and says the count on the console.
public class LaunchCounter : MonoBehaviour
{
    void Awake()
    {
        int launches = PlayerPrefs.GetInt("launches") + 1;
        PlayerPrefs.SetInt("launches", launches);
        Console.Write("Launches: " + launches + "\n");
    }
}
