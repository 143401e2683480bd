package com.mojang.brigadier;

public class CommandDispatcher<S> {
    public int execute(String input, S source) {
        return 0;
    }
}
