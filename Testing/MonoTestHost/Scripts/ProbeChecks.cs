using System;

namespace VezudTests
{
    // Checks the probes share.
    public static class ProbeChecks
    {
        // "" when the call raises T; else a short text saying what happened instead.
        public static string Raises<T>(Action call) where T : Exception
        {
            try
            {
                call();
            }
            catch (T)
            {
                return "";
            }
            catch (Exception other)
            {
                return "unexpected " + other.GetType().Name + "; ";
            }
            return "no " + typeof(T).Name + "; ";
        }
    }
}
