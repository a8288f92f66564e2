using System.Runtime.CompilerServices;

// The managed self-tests build layout trees and drive the GUI's internal passes directly.
[assembly: InternalsVisibleTo("VezudTests")]
