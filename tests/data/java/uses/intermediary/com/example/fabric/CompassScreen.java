package com.example.fabric;

import net.minecraft.class_1074;
import net.minecraft.class_2561;
import net.minecraft.class_332;
import net.minecraft.class_437;

// A screen of the Fabric mod.
public class CompassScreen extends class_437 {
    private final String[] directions = {"North"/*界面*/, "South"/*界面*/};
    private int heading;

    public CompassScreen() {
        super(class_2561.method_43471("screen.compass_fabric.title"/*键名*/));
    }

    @Override
    public void method_25394(class_332 context, int mouseX, int mouseY, float delta) {
        context.method_25300(field_22793, "Compass Settings"/*界面*/, 100, 10, 0xFFFFFF);
        context.method_25303(field_22793, directions[heading % 2], 10, 20, 0xFFFFFF);
        context.method_25303(field_22793, class_1074.method_4662("screen.compass_fabric.heading"/*键名*/, heading), 10, 30, 0xFFFFFF);
        context.method_51439(field_22793, class_2561.method_43470("Heading: "/*界面*/).method_27693("degrees"/*界面*/), 10, 40, 0xFFFFFF, true);
        int width = field_22793.method_1727("Needle"/*界面*/);
        context.method_25303(field_22793, String.format("%d° off north"/*界面*/, heading), width, 50, 0xFFFFFF);
    }
}
