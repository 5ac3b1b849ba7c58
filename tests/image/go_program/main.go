// A small Go program for the image model's tests of Go's function table: methods, an
// interface call, a closure and a function kept out of line.
package main

import (
	"fmt"
	"os"
)

type shape interface{ area() float64 }

type square struct{ side float64 }

func (s square) area() float64 { return s.side * s.side }

//go:noinline
func total(shapes []shape) float64 {
	sum := 0.0
	for _, s := range shapes {
		sum += s.area()
	}
	return sum
}

func main() {
	scale := func(x float64) float64 { return x * float64(len(os.Args)) }
	fmt.Println(scale(total([]shape{square{2}, square{3}})))
}
