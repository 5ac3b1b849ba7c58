// Writes the corpus's resource set: a string, a number and bytes; the string is the first
// argument, so that the "resource" variant's set differs in one entry.
using System.Resources;

class WriteResources {
    static void Main(string[] args) {
        using (var writer = new ResourceWriter(args[0])) {
            writer.AddResource("Greeting", args[1]);
            writer.AddResource("Count", 42);
            writer.AddResource("Bytes", new byte[] {1, 2, 3});
        }
    }
}
