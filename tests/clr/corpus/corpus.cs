// The known-change corpus of managed images: built once as the base and once per row of
// truth.txt, each row's symbol defined (-define:), debug and optimised. Every change is one
// row's alone; truth.txt names the methods it changes.
using System;
using System.Collections.Generic;
using System.Threading.Tasks;

namespace Corpus {

public class Helper {
    public static int A(int v) { return v + 1; }
    public static int B(int v) { return v + 2; }
}

public class Counter {
    public int count;
#if FIELD_ADDED
    public int extra;
#endif
    public void Add(int n) { count += n; }
}

#if TYPE_ADDED
public class Added {
    public int Twice(int v) { return v * 2; }
}
#endif

public class Program {
    static int Scale(int v) {
#if CONSTANT
        return v * 7;
#else
        return v * 5;
#endif
    }

    static string Greet(string name) {
#if STRING
        return "Hullo, " + name;
#else
        return "Hello, " + name;
#endif
    }

    static int Route(int v) {
#if CALL
        return Helper.B(v);
#else
        return Helper.A(v);
#endif
    }

    static int Compute(int a, int b) {
        int r = a * b;
#if BODY
        if (r > 100) r -= a;
#endif
        return r + 3;
    }

    static int Parse(string s) {
#if EXCEPTION
        try {
            return int.Parse(s);
        } catch (FormatException) {
            return -1;
        }
#else
        return int.Parse(s);
#endif
    }

#if ATTRIBUTE
    [Obsolete("use Compute")]
#endif
    static int Legacy(int v) { return v - 1; }

#if !METHOD_REMOVED
    static int Spare(int v) { return v ^ 3; }
#endif

#if METHOD_ADDED
    static int Fresh(int v) { return v | 8; }
#endif

    static long Sum(int n) {
#if GENERIC
        var list = new List<long>();
#else
        var list = new List<int>();
#endif
        for (int i = 0; i < n; ++i) list.Add(i);
        long total = 0;
        foreach (var x in list) total += x;
        return total;
    }

    static int Closure(int k) {
#if LAMBDA
        Func<int, int> f = x => x * k + 1;
#else
        Func<int, int> f = x => x * k;
#endif
        return f(4);
    }

    static async Task<int> Later(int v) {
        await Task.Yield();
#if ASYNC
        return v + 11;
#else
        return v + 10;
#endif
    }

    static void Dispatch(int n) {
        switch (n) {
            case 0: Console.WriteLine("zero"); break;
            case 1: Console.WriteLine("one"); break;
            case 2: Console.WriteLine("two"); break;
            default: Console.WriteLine(n); break;
        }
    }

    public static int Main(string[] args) {
        var c = new Counter();
        c.Add(Scale(args.Length));
        Console.WriteLine(Greet("corpus"));
        Dispatch(Route(c.count));
        int r = Compute(args.Length, 3) + Parse("12") + Legacy(2) + (int)Sum(4) + Closure(2);
#if !METHOD_REMOVED
        r += Spare(1);
#endif
#if METHOD_ADDED
        r += Fresh(1);
#endif
#if TYPE_ADDED
        r += new Added().Twice(3);
#endif
        return r + Later(1).Result;
    }
}

}
