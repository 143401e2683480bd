package com.example.srg;

import java.lang.reflect.Field;
import net.minecraft.client.KeyMapping;
import net.minecraft.resources.ResourceLocation;
import net.minecraftforge.common.ForgeConfigSpec;
import net.minecraftforge.fml.common.Mod;
import net.minecraftforge.fml.util.ObfuscationReflectionHelper;
import net.minecraft.client.gui.screens.Screen;
import org.slf4j.Logger;
import org.slf4j.LoggerFactory;

// A Forge 1.20.1 mod's main class as its jar holds it: methods of the game by their SRG ids.
@Mod("lantern_forge"/*注解*/)
@Mod.EventBusSubscriber(modid = "lantern_forge"/*注解*/)
public class ForgeMod {
    private static final Logger LOGGER = LoggerFactory.getLogger(ForgeMod.class);
    static final ForgeConfigSpec.IntValue BRIGHTNESS;
    static final ForgeConfigSpec CONFIG;

    static {
        ForgeConfigSpec.Builder builder = new ForgeConfigSpec.Builder();
        builder.comment("Lantern settings"/*配置*/).push("lanterns"/*代码*/);
        BRIGHTNESS = builder.comment("Light level of a lit lantern"/*配置*/).defineInRange("brightness"/*代码*/, 12, 0, 15);
        builder.pop();
        CONFIG = builder.build();
    }

    final KeyMapping lightKey = new KeyMapping("key.lantern_forge.light"/*键名*/, 76, "key.categories.lantern_forge"/*键名*/);
    final ResourceLocation glow = new ResourceLocation("lantern_forge"/*注解,资源*/, "textures/block/glow.png"/*资源*/);
    final ResourceLocation oil = ResourceLocation.m_135820_("lantern_forge:lamp_oil"/*资源*/);

    public ForgeMod() {
        LOGGER.info("Lanterns lit: {}"/*日志*/, 3);
        LOGGER.warn("Lantern {} has no fuel"/*日志*/, "north"/*日志*/);
    }

    static Object titleOf(Screen screen) throws ReflectiveOperationException {
        Field title = ObfuscationReflectionHelper.findField(Screen.class, "f_96539_"/*反射*/);
        return title.get(screen);
    }

    static void checkFuel(int fuel) {
        if (fuel < 0)
            throw new IllegalArgumentException("Fuel cannot be negative: "/*异常*/ + fuel);
    }
}
